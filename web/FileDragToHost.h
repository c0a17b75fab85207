#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vorn::web
{
/** Starts the system's drag of that one file out of the editor (no moving, no source component) and
    returns at once; the outcome is not reported. A path that is not absolute names no file to drop and
    starts nothing. The drag only starts while a mouse button is held in one of the process's windows.
    Message thread. */
void dragFileToHost (const juce::String& path);
} // namespace vorn::web
