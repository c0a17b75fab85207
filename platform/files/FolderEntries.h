#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace vorn
{
/** The entries directly inside folder (not in subfolders; hidden ones, folders, links, pipes and devices
    included, for the caller to sort out), in the order the file system gives them; none when the folder
    cannot be listed. Names that are not well-formed UTF-8 are passed over: the framework's own listing
    copies such a name into a string too short for it. Any thread. */
std::vector<juce::File> listFolderEntries (const juce::File& folder);
} // namespace vorn
