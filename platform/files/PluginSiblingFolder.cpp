/*
 * Derives a folder's path from a module's own location, dropping just the last extension: "P.1.so"
 * with "_Models" gives "P.1_Models" beside it.
 */
#include "platform/files/PluginSiblingFolder.h"

namespace vorn
{
juce::File getSiblingFolder (const juce::File& pluginFile, const juce::String& suffix)
{
    return pluginFile.getParentDirectory().getChildFile (pluginFile.getFileNameWithoutExtension() + suffix);
}

juce::File getPluginSiblingFolder (const juce::String& suffix)
{
    return getSiblingFolder (juce::File::getSpecialLocation (juce::File::currentExecutableFile), suffix);
}
} // namespace vorn
