// The editor as a host opens it: the headless host (olvanto-host editor) on an X server of the test's own
// shows each built plug-in's editor in a window while it plays, closes it again, and is killed with it
// open. Every session runs in a process group of its own with a time limit; the group is killed at the end
// whatever happened, so no web view process outlives a test.
#include "tests/display/OwnXServer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::vector<std::pair<const char*, const char*>> formats { { "VST3", OLVANTO_VST3_PATH },
                                                                 { "VST2", OLVANTO_VST2_PATH } };

/** One run of olvanto-host in a process group of its own, its output in a scratch file. */
class HostRun
{
public:
    explicit HostRun (const std::vector<std::string>& arguments, bool withDisplay = true)
    {
        output = juce::File::createTempFile ("host.txt");
        // Everything the child needs is made before the fork: after it, only plain system calls.
        const std::string outputPath = output.getFullPathName().toStdString();
        std::vector<char*> argv { const_cast<char*> (OLVANTO_HOST_PATH) };
        for (const auto& argument : arguments)
            argv.push_back (const_cast<char*> (argument.c_str()));
        argv.push_back (nullptr);
        std::vector<char*> envp;
        for (auto** variable = environ; *variable != nullptr; ++variable)
            if (withDisplay || std::string (*variable).rfind ("DISPLAY=", 0) != 0)
                envp.push_back (*variable);
        envp.push_back (nullptr);

        pid = ::fork();
        if (pid == 0)
        {
            ::setpgid (0, 0);
            const auto fd = ::open (outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2 (fd, 1);
            ::dup2 (fd, 2);
            ::execve (OLVANTO_HOST_PATH, argv.data(), envp.data());
            ::_exit (127);
        }
        ::setpgid (pid, pid);
    }

    ~HostRun()
    {
        if (pid > 0)
        {
            ::kill (-pid, SIGKILL);
            if (! finished)
                ::waitpid (pid, nullptr, 0);
        }
        output.deleteFile();
    }

    /** Waits for the host to end, at most `limit`; answers its exit code, or -1 when it had to be killed. */
    int wait (Clock::duration limit)
    {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end)
        {
            int status = 0;
            if (::waitpid (pid, &status, WNOHANG) == pid)
            {
                finished = true;
                return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
            }
            std::this_thread::sleep_for (20ms);
        }
        ::kill (-pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
        finished = true;
        return -1;
    }

    /** The processes the host has forked, from every one of its threads. */
    std::vector<pid_t> children() const
    {
        std::vector<pid_t> found;
        for (const auto& task :
             juce::File ("/proc/" + juce::String (pid) + "/task").findChildFiles (juce::File::findDirectories, false))
            for (const auto& word :
                 juce::StringArray::fromTokens (task.getChildFile ("children").loadFileAsString(), " \n", ""))
                found.push_back ((pid_t) word.getIntValue());
        return found;
    }

    juce::String text() const { return output.loadFileAsString(); }

    pid_t pid = -1;
    bool finished = false;
    juce::File output;
};

/** Whether a process is gone or has ended (a zombie waiting for its reaper). */
bool hasEnded (pid_t pid)
{
    const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
    return stat.isEmpty() || stat.fromLastOccurrenceOf (")", false, false).trimStart().startsWithChar ('Z');
}

class HostedEditor : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { xServer = std::make_unique<olvanto::test::OwnXServer>(); }
    static void TearDownTestSuite() { xServer.reset(); }

    void SetUp() override { ASSERT_TRUE (xServer->isRunning()); }

    /** The number before `unit` on the report line that starts with `line` ("after the first close: T threads,
        C children, M KiB"). */
    static juce::int64 reported (const juce::String& text, const juce::String& line, const juce::String& unit)
    {
        const auto found = text.fromFirstOccurrenceOf (line, false, false).upToFirstOccurrenceOf ("\n", false, false);
        return found.upToFirstOccurrenceOf (" " + unit, false, false)
            .fromLastOccurrenceOf (" ", false, false)
            .getLargeIntValue();
    }

    static inline std::unique_ptr<olvanto::test::OwnXServer> xServer;
    juce::TemporaryFile picture { ".png" };
};
} // namespace

TEST_F (HostedEditor, EachFormatShowsTheEditorAtItsCompactSizeWhilePlayingAndClosesInTime)
{
    for (const auto& [format, path] : formats)
    {
        SCOPED_TRACE (format);
        HostRun run (
            { "editor", path, "--seconds", "3", "--picture", picture.getFile().getFullPathName().toStdString() });
        ASSERT_EQ (run.wait (90s), 0) << run.text();
        EXPECT_TRUE (run.text().contains ("editor 832x520")) << run.text();
        EXPECT_FALSE (run.text().contains (" 0 blocks")) << run.text();

        const auto image = juce::ImageFileFormat::loadFrom (picture.getFile());
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), 832);
        EXPECT_EQ (image.getHeight(), 520);
    }
}

TEST_F (HostedEditor, OpeningAndClosingManyTimesLeavesNothingBehind)
{
    for (const auto& [format, path, cycles] :
         { std::tuple { "VST3", OLVANTO_VST3_PATH, "50" }, std::tuple { "VST2", OLVANTO_VST2_PATH, "10" } })
    {
        SCOPED_TRACE (format);
        HostRun run ({ "editor", path, "--seconds", "0.2", "--cycles", cycles });
        ASSERT_EQ (run.wait (600s), 0) << run.text();
        const auto text = run.text();
        const auto lastLine = juce::String ("after the last close (") + cycles + "):";
        EXPECT_EQ (reported (text, lastLine, "children"), 0) << text;
        EXPECT_LE (reported (text, lastLine, "threads"), reported (text, "after the first close:", "threads")) << text;
        // Each opening builds a web view with its server and its browser process; what stays must not grow
        // with the count (a leaked editor or view holds megabytes).
        EXPECT_LT (reported (text, lastLine, "KiB") - reported (text, "after the first close:", "KiB"), 24 * 1024)
            << text;
    }
}

TEST_F (HostedEditor, TheWebViewProcessEndsWhenItsHostIsKilled)
{
    HostRun run ({ "editor", OLVANTO_VST3_PATH, "--seconds", "60" });
    std::vector<pid_t> children;
    const auto end = Clock::now() + 30s;
    while ((children = run.children()).empty() && Clock::now() < end)
        std::this_thread::sleep_for (50ms);
    ASSERT_FALSE (children.empty()) << "the editor started no web view process";

    ::kill (run.pid, SIGKILL);
    ::waitpid (run.pid, nullptr, 0);
    run.finished = true;

    for (const auto child : children)
    {
        const auto until = Clock::now() + 10s;
        while (! hasEnded (child) && Clock::now() < until)
            std::this_thread::sleep_for (20ms);
        EXPECT_TRUE (hasEnded (child)) << "web view process " << child << " outlived its host";
    }
}

TEST_F (HostedEditor, WithoutADisplayTheEditorShowsNothingAndBreaksNothing)
{
    for (const auto& [format, path] : formats)
    {
        SCOPED_TRACE (format);
        HostRun run ({ "editor", path, "--seconds", "1", "--cycles", "2" }, false);
        ASSERT_EQ (run.wait (90s), 0) << run.text();
        EXPECT_TRUE (run.text().contains ("editor 832x520")) << run.text();
        EXPECT_TRUE (run.text().contains ("after the last close (2): ")) << run.text();
        EXPECT_EQ (reported (run.text(), "after the last close (2):", "children"), 0) << run.text();
    }
}
