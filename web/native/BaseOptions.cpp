#include "web/native/BaseOptions.h"

#include "web/native/WebViewDataFolder.h"

namespace vorn::web
{
vorn::webview::Options createBaseOptions (const juce::String& pluginName)
{
    using Options = vorn::webview::Options;

    // The Linux view keeps these values without using them: it has one back end and no WebView2 profile.
    return Options {}
        .withBackend (Options::Backend::webview2)
        .withWinWebView2Options (Options::WinWebView2 {}.withUserDataFolder (getWebViewDataFolder (pluginName)))
        .withNativeIntegrationEnabled();
}
} // namespace vorn::web
