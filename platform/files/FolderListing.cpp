/*
 * Filters listFolderEntries by the end of each name, keeping its order; "A.CSS" matches ".css",
 * and so does a bare ".css".
 */
#include "platform/files/FolderListing.h"

#include "platform/files/FolderEntries.h"

namespace vorn
{
std::vector<juce::File> listFilesWithExtension (const juce::File& folder, const juce::String& extension)
{
    std::vector<juce::File> files;
    for (auto& entry : listFolderEntries (folder))
        if (entry.getFileName().endsWithIgnoreCase (extension))
            files.push_back (std::move (entry));
    return files;
}
} // namespace vorn
