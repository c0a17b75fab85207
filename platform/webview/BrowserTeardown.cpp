#include "platform/webview/BrowserTeardown.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace juce
{
// The Linux message loop's own step (juce_linux_Messaging.cpp).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace vorn::webview
{
namespace
{
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::string readFile (const std::string& path)
{
    std::ifstream in (path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/** The children that this thread has forked. */
std::set<pid_t> childrenOfThisThread()
{
    std::set<pid_t> children;
    std::istringstream words (readFile ("/proc/self/task/" + std::to_string (::syscall (SYS_gettid)) + "/children"));
    for (pid_t pid; words >> pid;)
        children.insert (pid);
    return children;
}

/** The process's threads that carry the framework's name for the browser's reader thread. */
std::set<pid_t> readerThreads()
{
    std::set<pid_t> threads;
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().trim() == "Webview")
            threads.insert ((pid_t) task.getFileName().getIntValue());
    return threads;
}

bool threadAlive (pid_t thread)
{
    return juce::File ("/proc/self/task/" + juce::String (thread)).isDirectory();
}

/** The state letter of a process ('T' stopped, 'Z' a zombie), or 0 when it is gone. */
char processState (pid_t pid)
{
    const auto stat = readFile ("/proc/" + std::to_string (pid) + "/stat");
    const auto close = stat.rfind (')');
    return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

template <typename Condition>
bool waitFor (Condition condition, Clock::duration limit)
{
    const auto end = Clock::now() + limit;
    while (! condition())
    {
        if (Clock::now() >= end)
            return false;
        std::this_thread::sleep_for (1ms);
    }
    return true;
}
} // namespace

BrowserTeardown::BrowserTeardown() : childrenBefore (childrenOfThisThread()), threadsBefore (readerThreads()) {}

void BrowserTeardown::noteStarted()
{
    for (const auto pid : childrenOfThisThread())
        if (childrenBefore.count (pid) == 0)
            child = pid;
    for (const auto thread : readerThreads())
        if (threadsBefore.count (thread) == 0)
            readerThread = thread;
}

void BrowserTeardown::destroyQuietly (const std::function<void()>& destroy)
{
    if (child <= 0 || readerThread <= 0 || ! threadAlive (readerThread))
    {
        destroy();
        return;
    }

    ::kill (child, SIGSTOP);
    waitFor (
        [this]
        {
            const auto state = processState (child);
            return state == 'T' || state == 'Z' || state == 0;
        },
        1s);

    // Deliver what the child sent before it stopped: the reader thread hands each command over and waits.
    // Done once the queue has stayed empty for a while; bounded, so that a busy host still gets to close.
    const auto end = Clock::now() + 2s;
    auto quietSince = Clock::now();
    while (Clock::now() < end && Clock::now() - quietSince < 50ms)
    {
        if (juce::dispatchNextMessageOnSystemQueue (true))
            quietSince = Clock::now();
        else
            std::this_thread::sleep_for (1ms);
    }

    // The destructor tells the reader thread to end and waits for it, then sends the child "quit" and
    // waits for it to exit: the child may go on once the reader thread has gone.
    std::thread resume (
        [pid = child, thread = readerThread]
        {
            waitFor ([thread] { return ! threadAlive (thread); }, 10s);
            ::kill (pid, SIGCONT);
        });
    destroy();
    resume.join();
}
} // namespace vorn::webview
