/*
 * Packs bytes or text into a resource that owns its copy, so the source may go afterwards.
 */
#include "web/Resources.h"

namespace vorn::web
{
webview::Resource makeResource (const void* data, std::size_t size, const juce::String& mimeType)
{
    webview::Resource resource;
    // Null or empty input leaves the data empty; the MIME type is still set.
    if (data != nullptr && size > 0)
    {
        const auto* bytes = static_cast<const std::byte*> (data);
        resource.data.assign (bytes, bytes + size);
    }
    resource.mimeType = mimeType;
    return resource;
}

webview::Resource makeTextResource (const juce::String& text, const juce::String& mimeType)
{
    return makeResource (text.toRawUTF8(), text.getNumBytesAsUTF8(), mimeType);
}
} // namespace vorn::web
