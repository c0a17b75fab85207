/*
 * Holds event frames between the threads that push them and the one stream that reads them. A
 * reader opens a stream, then repeats waitForFrames, writes what it got and calls markDelivered;
 * frames leave the queue only at that last step, so a failed write loses nothing. One mutex guards
 * all the changing state, and every push, new stream or close wakes the waiters.
 */
#include "platform/webview/EventQueue.h"

#include <algorithm>

namespace vorn::webview
{
EventQueue::EventQueue (std::size_t maxFramesToKeep, std::size_t maxBytesToKeep)
    : maxFrames (maxFramesToKeep), maxBytes (maxBytesToKeep)
{
}

bool EventQueue::push (std::string frame, std::string page)
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // An oversized frame is refused before the loop below, which would otherwise empty the
        // queue for it in vain.
        if (closed || frame.size() > maxBytes || maxFrames == 0)
        {
            ++dropped;
            return false;
        }

        // With a bound of 100 bytes and frames of 60 and 30 queued, a push of 40 drops the 60 and
        // leaves 70.
        while (! frames.empty() && (frames.size() >= maxFrames || queuedBytes + frame.size() > maxBytes))
        {
            queuedBytes -= frames.front().text.size();
            frames.pop_front();
            ++dropped;
        }

        queuedBytes += frame.size();
        frames.push_back ({ nextSequence++, std::move (frame), std::move (page) });
    }
    // All are woken because a replaced stream may still be waiting beside its successor, and
    // waking one could pick the wrong one.
    changed.notify_all();
    return true;
}

std::uint64_t EventQueue::openStream (std::string page)
{
    std::uint64_t stream = 0;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // The new number is what ends the earlier stream: its wait no longer finds its own.
        stream = ++currentStream;
        currentPage = std::move (page);
    }
    changed.notify_all();
    return stream;
}

EventQueue::Wait EventQueue::waitForFrames (std::uint64_t stream, std::chrono::milliseconds limit,
                                            std::size_t maxBytesToTake, std::string& out, std::uint64_t& last)
{
    out.clear();
    last = 0;

    std::unique_lock<std::mutex> lock (mutex);
    const auto isOver = [&] { return closed || stream != currentStream; };
    const auto hasFrame = [&]
    { return std::any_of (frames.begin(), frames.end(), [&] (const Frame& f) { return isForCurrentStream (f); }); };
    changed.wait_for (lock, limit, [&] { return isOver() || hasFrame(); });

    if (isOver())
        return Wait::ended;
    if (! hasFrame())
        return Wait::idle;

    for (const auto& frame : frames)
    {
        if (! isForCurrentStream (frame))
            continue;
        // Sequence numbers begin at 1, so 0 means nothing taken yet: the first frame goes out
        // whatever its size, or it would block the queue for ever.
        if (last != 0 && out.size() + frame.text.size() > maxBytesToTake)
            break;
        out += frame.text;
        last = frame.sequence;
    }
    return Wait::frames;
}

void EventQueue::markDelivered (std::uint64_t stream, std::uint64_t last)
{
    const std::lock_guard<std::mutex> lock (mutex);
    if (stream != currentStream)
        return;

    // By sequence number: frames dropped meanwhile are gone either way, newer ones stay, and so do the
    // frames of another page load, which this stream skipped.
    for (auto frame = frames.begin(); frame != frames.end() && frame->sequence <= last;)
    {
        if (isForCurrentStream (*frame))
        {
            queuedBytes -= frame->text.size();
            frame = frames.erase (frame);
        }
        else
        {
            ++frame;
        }
    }
}

void EventQueue::close()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        closed = true;
        // Frames discarded here are not counted as dropped.
        frames.clear();
        queuedBytes = 0;
    }
    changed.notify_all();
}

std::size_t EventQueue::getQueuedCount() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return frames.size();
}

std::uint64_t EventQueue::getDroppedCount() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return dropped;
}
} // namespace vorn::webview
