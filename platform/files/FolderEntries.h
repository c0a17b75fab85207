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

/** The entry named name directly inside folder, whatever the name holds: the framework's child-file operation
    reads a leading "~" as a home folder and ".." as the parent, so "~Tilde.css" would name a file elsewhere.
    The name must not hold a separator. No file for an empty folder or name. Any thread. */
juce::File getFolderEntry (const juce::File& folder, const juce::String& name);
} // namespace vorn
