#pragma once

#include <juce_core/juce_core.h>

namespace vorn::web
{
/** The file exists and is a regular file (after following symbolic links): not a folder, and not a named pipe or
    a device, whose reading could block the calling thread for good or never end. Any thread. */
bool isRegularFile (const juce::File& file);
} // namespace vorn::web
