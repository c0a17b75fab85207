#include "web/native/WebViewDataFolder.h"

namespace vorn::web
{
namespace
{
/** The executable's file name up to its last dot (the whole name when it has none). */
juce::String executableNameWithoutExtension (const juce::String& path)
{
    const auto name = path.substring (path.lastIndexOfChar (juce::File::getSeparatorChar()) + 1);
    const auto lastDot = name.lastIndexOfChar ('.');
    return lastDot >= 0 ? name.substring (0, lastDot) : name;
}
} // namespace

WebViewDataFolderSources WebViewDataFolderSources::fromSystem()
{
    WebViewDataFolderSources sources;
#if JUCE_WINDOWS
    sources.localAppData = juce::File::getSpecialLocation (juce::File::windowsLocalAppData);
#endif
    sources.temporary = juce::File::getSpecialLocation (juce::File::tempDirectory);
    sources.hostExecutablePath = juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName();
    return sources;
}

juce::File getWebViewDataFolder (const juce::String& pluginName)
{
    return getWebViewDataFolder (pluginName, WebViewDataFolderSources::fromSystem());
}

juce::File getWebViewDataFolder (const juce::String& pluginName, const WebViewDataFolderSources& sources)
{
    const auto root = sources.localAppData.getFullPathName().isNotEmpty() ? sources.localAppData : sources.temporary;
    const auto folder = root.getChildFile ("Vorn").getChildFile (pluginName).getChildFile ("WebView2");

    // Each host gets a profile of its own; both plug-in formats in one host share it.
    auto hostName = executableNameWithoutExtension (sources.hostExecutablePath);
    if (hostName.isEmpty())
        hostName = "Host";

    const auto legalHostName = juce::File::createLegalFileName (hostName);
    return legalHostName.isEmpty() ? folder : folder.getChildFile (legalHostName);
}
} // namespace vorn::web
