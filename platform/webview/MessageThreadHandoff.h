#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace vorn::webview
{
/** Runs work from a server thread on the JUCE message thread and waits for it, with a time limit.

    Work that has not started when the limit passes is cancelled and never runs, so the caller may hand
    over references to its own stack. `stop` (any thread, usually the message thread while the owner is
    destroyed) cancels every waiting call at once and refuses new ones: a server thread never waits for a
    message thread that is itself waiting for the server to stop.
*/
class MessageThreadHandoff
{
public:
    /** How a call ended. */
    enum class Outcome
    {
        done,     ///< the work ran on the message thread
        timedOut, ///< the message thread did not start it in time; it will never run
        stopped   ///< the hand-off was stopped (or no message thread exists); it will never run
    };

    /** Message thread. */
    MessageThreadHandoff();

    /** Stops first. */
    ~MessageThreadHandoff();

    /** Any thread but the message thread (there it runs the work at once): posts the work and waits for it
        up to `limit` before it starts; once started, waits until it ends. */
    Outcome call (std::function<void()> work, std::chrono::milliseconds limit);

    /** Any thread: cancels waiting calls and refuses new ones. Idempotent. */
    void stop();

private:
    struct Shared;
    struct Job;
    std::shared_ptr<Shared> shared; // also held by every posted message, which may outlive this object
};
} // namespace vorn::webview
