#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace vorn
{
/** The entries directly inside folder (not in subfolders; hidden ones included; folders, pipes and devices too,
    for the caller to sort out) whose extension is extension (with its dot) in any case, as listFolderEntries
    gives them (names that are not well-formed UTF-8 passed over). Any thread. */
std::vector<juce::File> listFilesWithExtension (const juce::File& folder, const juce::String& extension);
} // namespace vorn
