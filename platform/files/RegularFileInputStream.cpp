#include "platform/files/RegularFileInputStream.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

RegularFileInputStream::RegularFileInputStream (const juce::File& file, juce::int64 maxBytes)
{
    const auto path = file.getFullPathName();

    // Looked at before opening: opening a pipe blocks until a writer comes, and opening a device can act.
    struct stat info;
    if (::stat (path.toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
    {
        status = Status::notRegularFile;
        return;
    }

    // Non-blocking, in case the name was swapped for a pipe since the look; fstat then tells.
    descriptor = ::open (path.toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return;

    if (::fstat (descriptor, &info) != 0)
        return;
    if (! S_ISREG (info.st_mode))
    {
        status = Status::notRegularFile;
        return;
    }
    if (info.st_size < 0 || static_cast<juce::int64> (info.st_size) > maxBytes)
    {
        status = Status::tooLarge;
        return;
    }

    length = static_cast<juce::int64> (info.st_size);
    status = Status::opened;
}

RegularFileInputStream::~RegularFileInputStream()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

juce::int64 RegularFileInputStream::getTotalLength()
{
    return length;
}

bool RegularFileInputStream::isExhausted()
{
    return position >= length;
}

int RegularFileInputStream::read (void* destBuffer, int maxBytesToRead)
{
    if (status != Status::opened || maxBytesToRead <= 0 || position >= length)
        return 0;

    // Never past the size the file had when it was opened.
    const auto wanted = static_cast<size_t> (juce::jmin (static_cast<juce::int64> (maxBytesToRead), length - position));
    ssize_t got;
    do
        got = ::pread (descriptor, destBuffer, wanted, static_cast<off_t> (position));
    while (got < 0 && errno == EINTR);

    if (got <= 0)
        return 0;
    position += got;
    return static_cast<int> (got);
}

juce::int64 RegularFileInputStream::getPosition()
{
    return position;
}

bool RegularFileInputStream::setPosition (juce::int64 newPosition)
{
    if (status != Status::opened)
        return false;
    position = juce::jlimit (juce::int64 { 0 }, length, newPosition);
    return true;
}
