#pragma once

#include <functional>
#include <set>

#include <sys/types.h>

namespace vorn::webview
{
/** Destroys the framework's Linux browser without the deadlock its teardown can fall into.

    That browser forks a child that runs the page, and reads the child's commands on a thread of its own
    that hands each one to the message thread and waits for it there. Its destructor, on the message
    thread, waits for that thread to end: when a command arrives in between (a page still loading, a
    navigation), each waits for the other for ever. So the child is stopped first, the commands it sent
    are delivered while the message thread is still free, and the child goes on again only once the
    reader thread has ended, to obey the "quit" that the destructor sends it.

    Built on the message thread just before the browser, `noteStarted` just after it; message thread only. */
class BrowserTeardown
{
public:
    BrowserTeardown();

    /** Finds the child process and the reader thread that building the browser added. */
    void noteStarted();

    /** Calls `destroy` (which destroys the browser) the safe way; just calls it when no child was found. */
    void destroyQuietly (const std::function<void()>& destroy);

    BrowserTeardown (const BrowserTeardown&) = delete;
    BrowserTeardown& operator= (const BrowserTeardown&) = delete;

private:
    std::set<pid_t> childrenBefore;
    std::set<pid_t> threadsBefore;
    pid_t child = 0;
    pid_t readerThread = 0;
};
} // namespace vorn::webview
