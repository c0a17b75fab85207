/*
 * Runs a helper program as a child and turns its output and its end into listener calls. `start`
 * gives it a socket for commands and a pipe for its output and errors, then registers two
 * callbacks: one reads output through `readAnswers`, the other fires `childEnded` when the process
 * is over. A process ending by itself is reaped and reported to the listener, while `stop` closes
 * its input, kills it if need be and reports nothing. Both ways leave `pid` at 0 and the
 * descriptors at -1, which the other methods take to mean "not running".
 */
#include "platform/webview/DisplayProcess.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vorn::webview
{
namespace
{
/** The lines that are answers of the protocol; any other output is the program's or its libraries' own. */
bool isAnswer (const juce::String& line)
{
    // A failed drag carries its reason on the same line, so only its beginning is compared.
    return line == "loaded" || line == "drag-started" || line.startsWith ("drag-failed");
}

bool waitReadable (int fd, int milliseconds)
{
    pollfd watch { fd, POLLIN, 0 };
    for (;;)
    {
        const auto result = ::poll (&watch, 1, milliseconds);
        if (result < 0 && errno == EINTR)
            continue;
        return result > 0;
    }
}

void closeIfOpen (int& fd)
{
    // Setting the caller's variable to -1 makes a second call harmless; otherwise it could close
    // an unrelated file that had since been given the same number.
    if (fd >= 0)
        ::close (fd);
    fd = -1;
}
} // namespace

DisplayProcess::DisplayProcess (Listener& l) : listener (l) {}

DisplayProcess::~DisplayProcess()
{
    stop();
}

juce::String DisplayProcess::start (const juce::File& program, const juce::String& root, unsigned long window)
{
    // A second `start` replaces the running program, and each run begins with no descriptor or
    // half-read line of the last.
    stop();

    if (! program.existsAsFile())
        return "the display program is missing (" + program.getFullPathName() + ")";

    // The commands go over a socket, whose writes can refuse SIGPIPE one by one (MSG_NOSIGNAL): a program
    // that has died must not take the host with it.
    int input[2], output[2];
    if (::socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0)
        return juce::String ("no pipe for the display program: ") + juce::String (std::strerror (errno));
    if (::pipe2 (output, O_CLOEXEC) != 0)
    {
        ::close (input[0]);
        ::close (input[1]);
        return juce::String ("no pipe for the display program: ") + juce::String (std::strerror (errno));
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // The copies made by dup2 stay open across the exec, while the originals are close-on-exec and
    // vanish from the child.
    posix_spawn_file_actions_adddup2 (&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, output[1], STDERR_FILENO);

    // The host may block or ignore signals; the program starts with the defaults.
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    sigset_t none, all;
    sigemptyset (&none);
    sigfillset (&all);
    posix_spawnattr_setsigmask (&attributes, &none);
    posix_spawnattr_setsigdefault (&attributes, &all);
    // Without these flags posix_spawn ignores the mask and the default set given above.
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // These strings must live until posix_spawn returns, because `arguments` only points into
    // them.
    const auto path = program.getFullPathName().toStdString();
    const auto rootText = root.toStdString();
    const auto windowText = std::to_string (window);
    const auto parentText = std::to_string (::getpid());
    char* const arguments[] = { const_cast<char*> (path.c_str()), const_cast<char*> (rootText.c_str()),
                                const_cast<char*> (windowText.c_str()), const_cast<char*> (parentText.c_str()),
                                nullptr };

    pid_t child = 0;
    const auto spawned = ::posix_spawn (&child, path.c_str(), &actions, &attributes, arguments, environ);
    posix_spawn_file_actions_destroy (&actions);
    posix_spawnattr_destroy (&attributes);
    ::close (input[0]);
    ::close (output[1]);

    // posix_spawn returns the error number itself and does not promise to set errno. `pid` is
    // still 0 here, so `isRunning` stays false.
    if (spawned != 0)
    {
        ::close (input[1]);
        ::close (output[0]);
        return juce::String ("the display program could not start: ") + juce::String (std::strerror (spawned));
    }

    pid = child;
    commands = input[1];
    answers = output[0];
    // Where the kernel offers no pidfd this is -1, and the end of the output stands in for the end
    // of the process (see `readAnswers`).
    exitWatch = (int) ::syscall (SYS_pidfd_open, child, 0);
    ::fcntl (answers, F_SETFL, ::fcntl (answers, F_GETFL) | O_NONBLOCK);

    juce::LinuxEventLoop::registerFdCallback (answers, [this] (int) { readAnswers(); });
    if (exitWatch >= 0)
        juce::LinuxEventLoop::registerFdCallback (exitWatch, [this] (int) { childEnded(); });
    return {};
}

void DisplayProcess::send (const juce::String& line)
{
    if (commands < 0)
        return;
    const auto text = (line + "\n").toStdString();
    const char* data = text.data();
    auto left = text.size();
    // A socket may take only part of the text: if 3 of the 7 bytes of "load x\n" go out, the next
    // round sends the other 4.
    while (left > 0)
    {
        const auto written = ::send (commands, data, left, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return; // the program has gone: its end is reported through the exit watch
        data += written;
        left -= (size_t) written;
    }
}

void DisplayProcess::readAnswers()
{
    char buffer[4096];
    for (;;)
    {
        const auto got = ::read (answers, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // The descriptor is non-blocking, so an empty pipe ends the loop here instead of holding
        // up the message thread.
        if (got < 0)
            break; // nothing more for now
        // End of file can be seen only because `start` closed the host's own copy of the writing
        // end.
        if (got == 0)
        {
            // The program and every process that shares its output have closed it.
            juce::LinuxEventLoop::unregisterFdCallback (answers);
            closeIfOpen (answers);
            if (exitWatch < 0)
                childEnded();
            break;
        }
        pendingOutput.append (buffer, (size_t) got);
    }

    // A line may arrive in pieces, "loa" and then "ded\n", so only what ends in a line feed is
    // taken. It is copied and erased before the listener hears of it, since a listener that calls
    // `stop` empties the buffer under this loop.
    for (auto end = pendingOutput.find ('\n'); end != std::string::npos; end = pendingOutput.find ('\n'))
    {
        const auto line = juce::String::fromUTF8 (pendingOutput.data(), (int) end).trimEnd();
        pendingOutput.erase (0, end + 1);
        if (isAnswer (line))
            listener.displayAnswered (line);
        else if (line.isNotEmpty())
            lastDiagnostic = line;
    }
    // Only an unfinished line is left by now; dropping it past 65536 bytes keeps output without
    // line ends from growing without bound.
    if (pendingOutput.size() > 65536)
        pendingOutput.clear();
}

void DisplayProcess::childEnded()
{
    // Reading comes before `reap`, whose reason quotes `lastDiagnostic`.
    if (answers >= 0)
        readAnswers(); // what it said last, said before it ended
    const auto reason = reap (true);
    closeDescriptors();
    // Told last, when `pid` is 0 and the descriptors are closed, so the listener already sees the
    // program as not running.
    listener.displayEnded (reason);
}

juce::String DisplayProcess::reap (bool block)
{
    if (pid <= 0)
        return {};
    int status = 0;
    const auto result = ::waitpid (pid, &status, block ? 0 : WNOHANG);
    // Once waited for, the number may go to another process, so it must not be kept for a later
    // kill.
    pid = 0;
    if (result <= 0)
        return "the display program ended";
    if (WIFSIGNALED (status))
        return "the display program was ended by signal " + juce::String (WTERMSIG (status));

    const auto code = WEXITSTATUS (status);
    auto reason = "the display program ended (exit status " + juce::String (code) + ")";
    // With status 1 and a last line "cannot open display" the reason reads "the display program
    // ended (exit status 1): cannot open display".
    if (code != 0 && lastDiagnostic.isNotEmpty())
        reason << ": " << lastDiagnostic;
    return reason;
}

void DisplayProcess::stop()
{
    // Makes repeated calls harmless, such as the destructor's after an owner has already stopped
    // the program.
    if (pid <= 0)
    {
        closeDescriptors();
        return;
    }

    closeIfOpen (commands); // the program's cue to end
    // A program that ignores the closed input costs the message thread up to 1000 ms here and as
    // long again after the kill. Without a pidfd there is no bounded wait, so it is killed at
    // once.
    if (exitWatch >= 0 && ! waitReadable (exitWatch, stopWaitMilliseconds))
    {
        ::kill (pid, SIGKILL);
        waitReadable (exitWatch, stopWaitMilliseconds);
    }
    else if (exitWatch < 0)
    {
        ::kill (pid, SIGKILL);
    }

    // Reaped when it has ended; one stuck in the kernel past both waits is left to the system.
    int status = 0;
    ::waitpid (pid, &status, exitWatch >= 0 ? WNOHANG : 0);
    pid = 0;
    closeDescriptors();
}

void DisplayProcess::closeDescriptors()
{
    // Callbacks go before their descriptors are closed: a number reused by another file would
    // otherwise still call into this object.
    if (answers >= 0)
        juce::LinuxEventLoop::unregisterFdCallback (answers);
    if (exitWatch >= 0)
        juce::LinuxEventLoop::unregisterFdCallback (exitWatch);
    closeIfOpen (answers);
    closeIfOpen (exitWatch);
    closeIfOpen (commands);
    pendingOutput.clear();
}
} // namespace vorn::webview
