#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

/*  Reading files that any program or person can put in the settings and theme folders. A name looked at first
    and opened afterwards may name something else by then (a named pipe swapped in, whose opening would block the
    message thread until a writer comes), so readers open without waiting and examine what they opened; and they
    read no more than a bound, so a file of gigabytes can neither stall the page nor take the host's memory.
*/
namespace vorn
{
/** The file exists and is a regular file (after following symbolic links): not a folder, and not a named pipe or
    a device, whose reading could block the calling thread for good or never end. A look only, for listings:
    readers check again what they opened. Any thread. */
bool isRegularFile (const juce::File& file);

/** What reading a file found. */
struct FileContent
{
    enum class Outcome
    {
        read,           ///< bytes holds the content
        notRegularFile, ///< missing, a folder, a pipe, a device or a socket
        tooLarge,       ///< a regular file larger than the bound; nothing was read
        failed          ///< could not be opened or read
    };

    Outcome outcome = Outcome::failed;
    juce::MemoryBlock bytes;

    bool wasRead() const noexcept { return outcome == Outcome::read; }
};

/** The whole content of a regular file of at most maxBytes bytes, read up to the size it had when it was opened.
    Any thread. */
FileContent readRegularFile (const juce::File& file, std::size_t maxBytes);

/** The first maxBytes bytes of a regular file of any size (all of a shorter one). Any thread. */
FileContent readRegularFileHead (const juce::File& file, std::size_t maxBytes);
} // namespace vorn
