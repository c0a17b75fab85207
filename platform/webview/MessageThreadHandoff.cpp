/*
 * A call and the message it posts compete for one job's state under a shared mutex: whoever moves
 * it on from pending first decides whether the work runs. The message takes it to running and then
 * finished, the waiting thread to cancelled. Stopping sets a flag that both read under that mutex,
 * then wakes all waiters.
 */
#include "platform/webview/MessageThreadHandoff.h"

#include <juce_events/juce_events.h>

#include <condition_variable>
#include <mutex>

namespace vorn::webview
{
struct MessageThreadHandoff::Shared
{
    std::mutex mutex;
    std::condition_variable changed;
    bool stopped = false; // guarded by mutex
};

struct MessageThreadHandoff::Job
{
    enum class State
    {
        pending,
        running,
        finished,
        cancelled
    };

    std::function<void()> work;
    State state = State::pending; // guarded by Shared::mutex
};

MessageThreadHandoff::MessageThreadHandoff() : shared (std::make_shared<Shared>()) {}

MessageThreadHandoff::~MessageThreadHandoff()
{
    stop();
}

MessageThreadHandoff::Outcome MessageThreadHandoff::call (std::function<void()> work, std::chrono::milliseconds limit)
{
    {
        const std::lock_guard<std::mutex> lock (shared->mutex);
        if (shared->stopped)
            return Outcome::stopped;
    }

    // Waiting here would block the very thread that has to run the work; run in place, its
    // exceptions reach the caller.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        work();
        return Outcome::done;
    }

    auto job = std::make_shared<Job>();
    job->work = std::move (work);

    // The posted message holds the shared state and the job, never this object: it may run (and find
    // the job cancelled) after the hand-off is gone.
    const bool posted = juce::MessageManager::callAsync (
        [state = shared, job]
        {
            {
                const std::lock_guard<std::mutex> lock (state->mutex);
                if (job->state != Job::State::pending || state->stopped)
                    return;
                // Claimed under the lock but run outside it, so work that calls stop does not
                // deadlock.
                job->state = Job::State::running;
            }

            try
            {
                job->work();
            }
            catch (...)
            {
                // The work's own failure: the caller still gets its answer and the host keeps running.
            }

            {
                const std::lock_guard<std::mutex> lock (state->mutex);
                job->state = Job::State::finished;
            }
            state->changed.notify_all();
        });

    if (! posted)
        return Outcome::stopped;

    std::unique_lock<std::mutex> lock (shared->mutex);
    shared->changed.wait_for (lock, limit, [&] { return job->state != Job::State::pending || shared->stopped; });

    // Started work may use the caller's stack, so this wait ignores both limit and stop: with a
    // 100 ms limit, work that starts at 90 and takes 500 returns done near 590.
    if (job->state == Job::State::running)
        shared->changed.wait (lock, [&] { return job->state == Job::State::finished; });

    if (job->state == Job::State::finished)
        return Outcome::done;

    // Set under the same lock that saw pending, so a late message finds it and returns.
    job->state = Job::State::cancelled;
    return shared->stopped ? Outcome::stopped : Outcome::timedOut;
}

void MessageThreadHandoff::stop()
{
    {
        const std::lock_guard<std::mutex> lock (shared->mutex);
        shared->stopped = true;
    }
    shared->changed.notify_all();
}
} // namespace vorn::webview
