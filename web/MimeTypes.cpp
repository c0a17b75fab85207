#include "web/MimeTypes.h"

#include <map>

namespace vorn::web
{
namespace
{
const std::map<juce::String, juce::String>& getMimeTable()
{
    // Built on first use; a function-local static, so two threads asking first at once are safe.
    static const std::map<juce::String, juce::String> table {
        { "html", "text/html" },        { "css", "text/css" },     { "js", "text/javascript" },
        { "json", "application/json" }, { "woff2", "font/woff2" }, { "woff", "font/woff" },
        { "ttf", "font/ttf" },          { "otf", "font/otf" },     { "svg", "image/svg+xml" },
        { "png", "image/png" },         { "jpg", "image/jpeg" },   { "jpeg", "image/jpeg" },
        { "gif", "image/gif" },         { "webp", "image/webp" },
    };
    return table;
}
} // namespace

juce::String getMimeType (const juce::String& fileName)
{
    // fromLastOccurrenceOf answers the whole name when it holds no ".".
    const auto extension = fileName.fromLastOccurrenceOf (".", false, false).toLowerCase();
    const auto& table = getMimeTable();
    const auto found = table.find (extension);
    return found != table.end() ? found->second : juce::String ("application/octet-stream");
}
} // namespace vorn::web
