#pragma once

#include <juce_core/juce_core.h>

namespace vorn::web
{
/** What the web view's user-data folder is made from: the folders and the host's executable path as the
    system reports them. Tests pass their own. */
struct WebViewDataFolderSources
{
    /** The user's local application-data folder; empty where the system has none (Linux). */
    juce::File localAppData;
    /** The temporary folder, the root when there is no local application-data folder. */
    juce::File temporary;
    /** The full path of the host process's main executable. */
    juce::String hostExecutablePath;

    /** The sources as this process finds them. Message thread. */
    static WebViewDataFolderSources fromSystem();
};

/** The folder where the web view keeps its profile and caches for this plug-in in this host:
    root/"Vorn"/pluginName/"WebView2"/host executable's name. Creates nothing. Message thread. */
juce::File getWebViewDataFolder (const juce::String& pluginName);

/** getWebViewDataFolder from the given sources instead of the system's. Any thread. */
juce::File getWebViewDataFolder (const juce::String& pluginName, const WebViewDataFolderSources& sources);
} // namespace vorn::web
