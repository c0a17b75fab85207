/*
 * Lists a folder's direct entries; outside Windows it reads the directory through POSIX calls,
 * checks each name's bytes before making a string of them, and joins the accepted names to the
 * folder's path as plain text.
 */
#include "platform/files/FolderEntries.h"

#include "platform/text/WellFormedUtf8.h"

#if ! JUCE_WINDOWS
#include <cstring>
#include <dirent.h>
#endif

namespace vorn
{
juce::File getFolderEntry (const juce::File& folder, const juce::String& name)
{
    const auto path = folder.getFullPathName();
    if (path.isEmpty() || name.isEmpty())
        return {};
    const auto separator = juce::File::getSeparatorString();
    // A root path already ends in the separator: "/" and "a" give "/a", while "/x" and "a" give
    // "/x/a".
    return juce::File (path.endsWith (separator) ? path + name : path + separator + name);
}

std::vector<juce::File> listFolderEntries (const juce::File& folder)
{
    std::vector<juce::File> entries;

#if JUCE_WINDOWS
    // File names come as UTF-16 there, which the framework converts safely.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        entries.push_back (entry.getFile());
#else
    if (folder.getFullPathName().isEmpty())
        return entries;
    DIR* directory = ::opendir (folder.getFullPathName().toRawUTF8());
    if (directory == nullptr)
        return entries;

    while (const auto* entry = ::readdir (directory))
    {
        const char* name = entry->d_name;
        // readdir also reports the folder itself and its parent, which would otherwise be listed
        // as entries inside it.
        if (std::strcmp (name, ".") == 0 || std::strcmp (name, "..") == 0)
            continue;
        const auto length = std::strlen (name);
        if (! isWellFormedUtf8 (name, length))
            continue;
        entries.push_back (getFolderEntry (folder, juce::String::fromUTF8 (name, (int) length)));
    }
    ::closedir (directory);
#endif
    return entries;
}
} // namespace vorn
