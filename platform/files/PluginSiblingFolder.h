#pragma once

#include <juce_core/juce_core.h>

namespace vorn
{
/** The folder beside a plug-in file named after the file's base name followed by suffix: for P.so in F and
    "_Models", F/P_Models. The folder need not exist. Any thread. */
juce::File getSiblingFolder (const juce::File& pluginFile, const juce::String& suffix);

/** getSiblingFolder of the module that holds this code, as the framework finds it from the address of the
    code itself: the VST2 plug-in's .so, the .so inside the VST3 bundle (so the VST3's folders travel inside
    its bundle), or the executable the code is linked into. Any thread. */
juce::File getPluginSiblingFolder (const juce::String& suffix);
} // namespace vorn
