#pragma once

#include "platform/webview/WebViewOptions.h"
#include "web/themes/ThemeContext.h"

#include <optional>

namespace vorn::web
{
/** Serves a file of the theme folders to the page: requestName is the request path after "/themes/", query cut
    off, still escaped (a bare "+" is a plus sign, not a blank). Decoded, it must name a file lying directly in a
    theme folder, the first one holding it winning; the answer is its bytes with the MIME type of its name.
    Nothing for a refused name (a folder part, an encoded slash, a leading dot, a drive colon, bytes that are not
    UTF-8), a name no folder holds, or a file that cannot be read or is larger than maxServedThemeFileBytes. Message
   thread. */
std::optional<webview::Resource> serveThemeFile (const ThemeContext& context, const juce::String& requestName);

} // namespace vorn::web
