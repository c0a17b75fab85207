#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

namespace vorn::webview
{
/** The plug-in's events on their way to the page, as ready-made stream frames, in order.

    Frames wait here until a page stream takes them, so events emitted before the page has opened its
    stream arrive when it does. The queue is bounded by count and by bytes: when full, the oldest frames
    give way (the newest state of a control matters more than an old one). One stream reads at a time; a
    newly opened stream (a reloaded page) replaces the previous one, which then ends.

    A frame may belong to one page load (the answer to that page's native call): only a stream opened by
    the same page load takes it, so a reloaded page never gets the answers meant for its predecessor.
    Frames without a page go to whichever stream reads.

    Thread-safe: any thread pushes, the server's stream thread reads.
*/
class EventQueue
{
public:
    /** What a stream's wait found. */
    enum class Wait
    {
        frames, ///< frames were taken; mark them delivered once written
        idle,   ///< nothing arrived within the limit
        ended   ///< the queue was closed or a newer stream replaced this one
    };

    /** Any thread: a queue holding at most `maxFrames` frames and `maxBytes` bytes. */
    EventQueue (std::size_t maxFrames, std::size_t maxBytes);

    /** Any thread: appends a frame, for `page` only when that is not empty, dropping the oldest to make
        room; a frame larger than the whole byte bound, or any frame after `close`, is dropped. Answers
        whether the frame was kept. */
    bool push (std::string frame, std::string page = {});

    /** Server thread: starts a stream for the page load `page` that replaces any earlier one; answers its
        number. */
    std::uint64_t openStream (std::string page = {});

    /** Server thread: waits up to `limit` for frames for `stream` and copies the waiting ones that it may
        take, up to about `maxBytes` in total (at least one), concatenated into `out`; `last` is the
        sequence number of the last frame taken. */
    Wait waitForFrames (std::uint64_t stream, std::chrono::milliseconds limit, std::size_t maxBytes, std::string& out,
                        std::uint64_t& last);

    /** Server thread: removes the frames that `stream` took, up to sequence number `last`, once it has
        written them; ignored when a newer stream took over (it sends them again). */
    void markDelivered (std::uint64_t stream, std::uint64_t last);

    /** Any thread: ends every stream and refuses further frames. */
    void close();

    /** Any thread: frames waiting. */
    std::size_t getQueuedCount() const;

    /** Any thread: frames dropped so far because the queue was full. */
    std::uint64_t getDroppedCount() const;

private:
    const std::size_t maxFrames;
    const std::size_t maxBytes;

    mutable std::mutex mutex;
    std::condition_variable changed;
    struct Frame
    {
        std::uint64_t sequence;
        std::string text;
        std::string page; // empty: for any page
    };

    bool isForCurrentStream (const Frame& frame) const { return frame.page.empty() || frame.page == currentPage; }

    std::deque<Frame> frames; // guarded by mutex, like every member below
    std::uint64_t nextSequence = 1;
    std::size_t queuedBytes = 0;
    std::uint64_t currentStream = 0;
    std::string currentPage;
    std::uint64_t dropped = 0;
    bool closed = false;
};
} // namespace vorn::webview
