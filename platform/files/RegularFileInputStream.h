#pragma once

#include <juce_core/juce_core.h>

/** A read-only stream over a regular file, and nothing else: a link to a device, a named pipe or a socket
    in the models folder is refused without being opened (opening a pipe waits for a writer; a device has no
    end), and a file larger than the given bound is refused before anything is read from it.

    The length is the file's size when it was opened; reads stop there even if the file grows meanwhile.
    Any thread; one thread at a time per stream. */
class RegularFileInputStream : public juce::InputStream
{
public:
    /** Why a stream did not open. */
    enum class Status
    {
        opened,
        notRegularFile, ///< missing, a folder or a special file
        tooLarge,       ///< a regular file larger than the bound
        failed          ///< could not be opened or examined
    };

    /** Opens file when it is a regular file (after following links) of at most maxBytes bytes. */
    RegularFileInputStream (const juce::File& file, juce::int64 maxBytes);
    ~RegularFileInputStream() override;

    /** Whether the file was opened, and if not, why. */
    Status getStatus() const noexcept { return status; }
    bool openedOk() const noexcept { return status == Status::opened; }

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override;
    bool setPosition (juce::int64 newPosition) override;

private:
    int descriptor = -1;
    Status status = Status::failed;
    juce::int64 length = 0;
    juce::int64 position = 0;

    JUCE_DECLARE_NON_COPYABLE (RegularFileInputStream)
};
