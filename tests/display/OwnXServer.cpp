#include "tests/display/OwnXServer.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace olvanto::test
{
namespace
{
constexpr int displayNumberFd = 3; // Xvfb writes the display it took to this descriptor once it is ready
constexpr int startTimeoutMs = 20'000;

/** An Xvfb process and the read end of the pipe on which it reports its display once it is ready. */
struct StartedXvfb
{
    pid_t pid = -1;
    int displayPipe = -1;
};

/** Starts Xvfb on the given display; pid -1 when it could not be started. */
StartedXvfb startXvfb (const std::string& display)
{
    int fds[2];
    if (pipe (fds) != 0)
        return {};

    const pid_t pid = fork();
    if (pid == 0)
    {
        // The server goes with the tests even when they are killed before they can stop it.
        prctl (PR_SET_PDEATHSIG, SIGTERM);
        // The read end goes first: it may itself be descriptor 3, which the write end then takes.
        close (fds[0]);
        if (fds[1] != displayNumberFd)
        {
            dup2 (fds[1], displayNumberFd);
            close (fds[1]);
        }
        const int devNull = open ("/dev/null", O_WRONLY);
        dup2 (devNull, STDOUT_FILENO);
        dup2 (devNull, STDERR_FILENO);
        // No reset when the last client goes: a test that closes its only connection and opens another
        // would otherwise find the server restarting and be refused.
        execlp ("Xvfb", "Xvfb", display.c_str(), "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                "-noreset", nullptr);
        _exit (127);
    }
    close (fds[1]);
    if (pid < 0)
    {
        close (fds[0]);
        return {};
    }
    return { pid, fds[0] };
}

/** Reads the display number line from the pipe, waiting at most until the deadline; empty when the
    server exits first. Closes the pipe. */
std::string readDisplayNumber (int fd)
{
    struct Closer
    {
        int fd;
        ~Closer() { close (fd); }
    } closer { fd };

    std::string text;
    for (;;)
    {
        pollfd ready { fd, POLLIN, 0 };
        if (poll (&ready, 1, startTimeoutMs) <= 0)
            return {};
        char c = 0;
        if (read (fd, &c, 1) != 1)
            return {};
        if (c == '\n')
            return text;
        text += c;
    }
}
} // namespace

OwnXServer::OwnXServer()
{
    char folderTemplate[] = "/tmp/olvanto_display_home_XXXXXX";
    if (mkdtemp (folderTemplate) != nullptr)
    {
        scratchHome = folderTemplate;
        const auto& home = scratchHome;
        setenv ("HOME", home.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        setenv ("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        setenv ("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
        // The editor exports to one file name in the temporary folder: tests running side by side must not
        // read each other's exports.
        setenv ("TMPDIR", home.c_str(), 1);
    }

    // Never display 0: it is the usual desktop's, and the framework connects to it when DISPLAY is unset,
    // so other test processes running meanwhile would end up on this server and die with it. Each try
    // takes a number of its own; one already in use makes Xvfb exit at once.
    constexpr int firstDisplay = 100, displaysToTry = 400, tries = 20;
    std::string display;
    pid_t pid = -1;
    for (int attempt = 0; attempt < tries && display.empty(); ++attempt)
    {
        const auto number = ":" + std::to_string (firstDisplay + (getpid() + attempt * 37) % displaysToTry);
        const auto started = startXvfb (number);
        pid = started.pid;
        display = pid > 0 ? readDisplayNumber (started.displayPipe) : std::string();
        if (display.empty() && pid > 0)
        {
            kill (pid, SIGTERM);
            waitpid (pid, nullptr, 0);
            pid = -1;
        }
    }

    if (display.empty())
    {
        std::fprintf (stderr, "Could not start Xvfb for the window tests\n");
        return;
    }

    setenv ("DISPLAY", (":" + display).c_str(), 1);
    serverProcess = pid;
}

OwnXServer::~OwnXServer()
{
    if (serverProcess > 0)
    {
        kill (serverProcess, SIGTERM);
        waitpid (serverProcess, nullptr, 0);
    }

    if (! scratchHome.empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all (scratchHome, ignored);
    }
}
} // namespace olvanto::test
