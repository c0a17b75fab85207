/*
 * Answers a web view request in a fixed order: the query is cut off, theme paths go to the
 * caller's server, and the rest is looked up by file name in BinaryData, where a miss gives
 * nullopt.
 */
#include "editor/PageResources.h"

#include "web/MimeTypes.h"
#include "web/Resources.h"

#include <BinaryData.h>

std::optional<vorn::webview::Resource> PageResources::getResource (const juce::String& path,
                                                                   const PageRewriter& rewritePage,
                                                                   const ThemeFileServer& serveThemeFile)
{
    // Cut first, since a "/" inside the query would otherwise mislead the last-slash search below:
    // "/app.css?from=/a" has to give "app.css".
    const auto withoutQuery = path.upToFirstOccurrenceOf ("?", false, false);

    static const juce::String themesPrefix { "/themes/" };
    if (withoutQuery.startsWith (themesPrefix))
        return serveThemeFile (withoutQuery.fromFirstOccurrenceOf (themesPrefix, false, false));

    auto name = withoutQuery.fromLastOccurrenceOf ("/", false, false);
    if (name.isEmpty())
        name = defaultPage;

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        // The two BinaryData lists run in parallel, so the index of the matching file name also
        // picks the identifier getNamedResource needs.
        if (juce::String::fromUTF8 (BinaryData::originalFilenames[i]) != name)
            continue;

        int size = 0;
        const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
        if (data == nullptr)
            return std::nullopt;

        const auto mimeType = vorn::web::getMimeType (name);
        if (name.endsWithIgnoreCase (".html"))
            return vorn::web::makeTextResource (rewritePage (juce::String::fromUTF8 (data, size)), mimeType);

        return vorn::web::makeResource (data, static_cast<size_t> (size), mimeType);
    }
    return std::nullopt;
}
