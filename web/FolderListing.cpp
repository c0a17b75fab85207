#include "web/FolderListing.h"

#include "web/WellFormedUtf8.h"

#if ! JUCE_WINDOWS
#include <cstring>
#include <dirent.h>
#endif

namespace vorn::web
{
std::vector<juce::File> listFilesWithExtension (const juce::File& folder, const juce::String& extension)
{
    std::vector<juce::File> files;
    const auto matches = [&] (const juce::String& name) { return name.endsWithIgnoreCase (extension); };

#if JUCE_WINDOWS
    // File names come as UTF-16 there, which the framework converts safely.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        if (matches (entry.getFile().getFileName()))
            files.push_back (entry.getFile());
#else
    if (folder.getFullPathName().isEmpty())
        return files;
    DIR* directory = ::opendir (folder.getFullPathName().toRawUTF8());
    if (directory == nullptr)
        return files;

    while (const auto* entry = ::readdir (directory))
    {
        const char* name = entry->d_name;
        if (std::strcmp (name, ".") == 0 || std::strcmp (name, "..") == 0)
            continue;
        const auto length = std::strlen (name);
        if (! isWellFormedUtf8 (name, length))
            continue;
        const auto text = juce::String::fromUTF8 (name, (int) length);
        if (matches (text))
            files.push_back (folder.getChildFile (text));
    }
    ::closedir (directory);
#endif
    return files;
}
} // namespace vorn::web
