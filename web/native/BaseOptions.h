#pragma once

#include "platform/webview/WebViewOptions.h"

namespace vorn::web
{
/** The web view options every editor of the maker's plug-ins starts from: the WebView2 back end with its
    user-data folder (getWebViewDataFolder of pluginName) and native integration enabled; everything else
    as by default. Message thread. */
vorn::webview::Options createBaseOptions (const juce::String& pluginName);
} // namespace vorn::web
