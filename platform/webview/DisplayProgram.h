#pragma once

#include <juce_core/juce_core.h>

namespace vorn::webview
{
/** Where the display program is installed: "olvanto-display" in the folder beside the plug-in's code named
    after it with "_Display" (inside the VST3 bundle; for P.so, P_Display/olvanto-display). Any thread. */
juce::File findDisplayProgram();
} // namespace vorn::webview
