#pragma once

#include "platform/webview/WebViewOptions.h"

#include <functional>
#include <optional>

/** The page files compiled into the plug-in, answered by the path of a request below the web view's
    root ("/" for the root itself, which answers the page). Files are named by their path below webui/
    ("controls/slider.js"); the longest tail of the request's path that names one answers it, so folders
    before a page path are ignored. Paths match exactly. The page's text goes through `rewritePage` before
    it is served; paths below "/themes/" are answered by `serveThemeFile` alone. Message thread.
*/
struct PageResources
{
    using PageRewriter = std::function<juce::String (const juce::String& pageText)>;
    using ThemeFileServer = std::function<std::optional<vorn::webview::Resource> (const juce::String& fileName)>;

    /** The page served when the request names no file. */
    static constexpr const char* defaultPage = "OlvantoUI.html";

    static std::optional<vorn::webview::Resource>
    getResource (const juce::String& path, const PageRewriter& rewritePage, const ThemeFileServer& serveThemeFile);
};
