#include "platform/files/RegularFile.h"

#include <algorithm>

#if ! JUCE_WINDOWS
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vorn
{
namespace
{
using Outcome = FileContent::Outcome;

#if JUCE_WINDOWS
// Pipes and devices have no place in the file system's folders there.
FileContent read (const juce::File& file, std::size_t maxBytes, bool headOnly)
{
    FileContent content;
    if (! file.existsAsFile())
    {
        content.outcome = Outcome::notRegularFile;
        return content;
    }
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return content;
    if (! headOnly && in.getTotalLength() > (juce::int64) maxBytes)
    {
        content.outcome = Outcome::tooLarge;
        return content;
    }
    in.readIntoMemoryBlock (content.bytes, (juce::pointer_sized_int) maxBytes);
    content.outcome = in.getStatus().failed() ? Outcome::failed : Outcome::read;
    return content;
}
#else
/** Closes a descriptor when it goes. */
struct Descriptor
{
    explicit Descriptor (int d) : value (d) {}
    ~Descriptor()
    {
        if (value >= 0)
            ::close (value);
    }
    const int value;
    JUCE_DECLARE_NON_COPYABLE (Descriptor)
};

FileContent read (const juce::File& file, std::size_t maxBytes, bool headOnly)
{
    FileContent content;
    const auto* path = file.getFullPathName().toRawUTF8();

    // Looked at before opening too: opening a device can act on it.
    struct stat info;
    if (file.getFullPathName().isEmpty() || ::stat (path, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        content.outcome = Outcome::notRegularFile;
        return content;
    }

    // Without waiting, in case a pipe took the file's place since the look; what was opened tells.
    const Descriptor descriptor (::open (path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (descriptor.value < 0 || ::fstat (descriptor.value, &info) != 0)
        return content;
    if (! S_ISREG (info.st_mode))
    {
        content.outcome = Outcome::notRegularFile;
        return content;
    }

    const auto size = static_cast<std::size_t> (std::max<off_t> (info.st_size, 0));
    if (size > maxBytes && ! headOnly)
    {
        content.outcome = Outcome::tooLarge;
        return content;
    }

    // Never past the size the file had when it was opened, even if it grows meanwhile.
    const auto wanted = std::min (size, maxBytes);
    content.bytes.setSize (wanted);
    std::size_t done = 0;
    while (done < wanted)
    {
        const auto got = ::pread (descriptor.value, static_cast<char*> (content.bytes.getData()) + done, wanted - done,
                                  static_cast<off_t> (done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return content;
        if (got == 0)
            break; // shrunk since it was opened
        done += static_cast<std::size_t> (got);
    }
    content.bytes.setSize (done);
    content.outcome = Outcome::read;
    return content;
}
#endif
} // namespace

bool isRegularFile (const juce::File& file)
{
#if JUCE_WINDOWS
    return file.existsAsFile();
#else
    struct stat info;
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
#endif
}

FileContent readRegularFile (const juce::File& file, std::size_t maxBytes)
{
    return read (file, maxBytes, false);
}

FileContent readRegularFileHead (const juce::File& file, std::size_t maxBytes)
{
    return read (file, maxBytes, true);
}
} // namespace vorn
