// The display program's child process, with stand-in programs (small shell scripts) in its place: what it is
// given, what it answers, how its end is told, and how long stopping it may take.
#include "platform/webview/DisplayProcess.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using vorn::webview::DisplayProcess;

// Keeps what the process reports: the answers in the order they came, and the last reason for an
// end. An empty reason means no end has been told, which the tests wait on. Declared before the
// DisplayProcess in each test, so it is destroyed after it and is never called once gone.
struct HeardListener : DisplayProcess::Listener
{
    void displayAnswered (const juce::String& line) override { answers.add (line); }
    void displayEnded (const juce::String& why) override { reason = why; }

    juce::StringArray answers;
    juce::String reason;
};

/** An executable shell script in the scratch folder. */
juce::File writeProgram (const olvanto::test::ScratchFolder& scratch, const char* name, const juce::String& body)
{
    const auto file = scratch.file (name);
    // The plain "\n" ending and the missing byte order mark matter: the kernel must find "#!" as
    // the first two bytes and "/bin/sh" without a trailing carriage return, or the script would
    // not start.
    file.replaceWithText ("#!/bin/sh\n" + body + "\n", false, false, "\n");
    ::chmod (file.getFullPathName().toRawUTF8(), 0700);
    return file;
}

// Handed on as an argument and nothing more; the scripts here never connect to it.
constexpr const char* root = "http://127.0.0.1:1/token/";
} // namespace

TEST (DisplayProcess, GetsTheRootTheWindowAndItsParentAndHearsTheAnswersButNotTheDiagnostics)
{
    olvanto::test::ScratchFolder scratch;
    const auto arguments = scratch.file ("arguments.txt");
    // The script stores its three arguments, prints a warning and then "loaded", echoes one
    // command back, and stays in cat until its input closes. The warning comes first, so if it
    // were passed on as an answer it would take index 0 below.
    const auto program = writeProgram (scratch, "display",
                                       "echo \"$1 $2 $3\" > '" + arguments.getFullPathName()
                                           + "'\necho 'Gtk-WARNING: a warning'\necho loaded\n"
                                             "read command; echo \"drag-failed $command\"\ncat > /dev/null");
    HeardListener listener;
    DisplayProcess process (listener);
    ASSERT_EQ (process.start (program, root, 4242), "");
    EXPECT_TRUE (process.isRunning());

    // The script's read returns at a line end, so the echoed answer also shows that send finishes
    // the command with one.
    process.send ("drag file:///tmp/x.mid");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return listener.answers.size() == 2; }))
        << listener.answers.joinIntoString (" | ");
    EXPECT_EQ (listener.answers[0], "loaded");
    EXPECT_EQ (listener.answers[1], "drag-failed drag file:///tmp/x.mid");
    // The third argument is this test's own process id, the parent of the display program. The
    // trim drops the newline that echo adds.
    EXPECT_EQ (arguments.loadFileAsString().trim(), juce::String (root) + " 4242 " + juce::String (::getpid()));

    process.stop(); // the end of its input ends it
    EXPECT_FALSE (process.isRunning());
    // Gives a report that was already on its way the time to arrive before the reason is checked.
    pumpMessagesFor (100);
    EXPECT_EQ (listener.reason, "") << "a stop is not an end to report";
}

TEST (DisplayProcess, TellsWhyItEndedOrCouldNotStart)
{
    olvanto::test::ScratchFolder scratch;
    struct Case
    {
        const char* what;
        juce::String body;
        juce::String reason;
    };
    // The reason names the exit status and then the line the program printed; a program ended by a
    // signal, which printed nothing, gets the signal number alone.
    const Case cases[] = {
        { "a missing library",
          "echo 'olvanto-display: error while loading shared libraries: libwebkit2gtk-4.0.so.37'; exit 127",
          "the display program ended (exit status 127): olvanto-display: error while loading shared libraries: "
          "libwebkit2gtk-4.0.so.37" },
        { "a kill", "kill -9 $$", "the display program was ended by signal 9" },
        { "no display", "echo 'olvanto-display: cannot open the display'; exit 4",
          "the display program ended (exit status 4): olvanto-display: cannot open the display" },
    };
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        HeardListener listener;
        DisplayProcess process (listener);
        const auto name = "display" + juce::String (index++);
        ASSERT_EQ (process.start (writeProgram (scratch, name.toRawUTF8(), c.body), root, 1), "");
        ASSERT_TRUE (pumpMessagesUntil ([&] { return listener.reason.isNotEmpty(); }));
        EXPECT_EQ (listener.reason, c.reason);
        EXPECT_FALSE (process.isRunning());
    }

    HeardListener listener;
    DisplayProcess process (listener);
    // The folder "nowhere" is never created. The failure comes back as the text start returns,
    // which is empty on success.
    const auto missing = scratch.file ("nowhere/olvanto-display");
    EXPECT_EQ (process.start (missing, root, 1), "the display program is missing (" + missing.getFullPathName() + ")");
    EXPECT_FALSE (process.isRunning());
}

TEST (DisplayProcess, StoppingAProgramThatIgnoresItsInputEndsItInBoundedTime)
{
    olvanto::test::ScratchFolder scratch;
    HeardListener listener;
    DisplayProcess process (listener);
    // A signal ignored by the shell stays ignored after exec, and sleep does not read its input,
    // so neither SIGTERM nor a closed pipe ends this program. Because of exec, sleep keeps the
    // process id of the script.
    ASSERT_EQ (process.start (writeProgram (scratch, "stubborn", "trap '' TERM; echo loaded; exec sleep 60"), root, 1),
               "");
    // "loaded" is printed after the trap is set; stopping earlier could end the shell while
    // SIGTERM still worked.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return listener.answers.contains ("loaded"); }));
    const auto pid = process.getProcessId();

    const auto started = std::chrono::steady_clock::now();
    process.stop();
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_LT (took, std::chrono::milliseconds (3 * DisplayProcess::stopWaitMilliseconds));
    // Signal 0 delivers nothing and only asks whether the process id exists. A child that has
    // ended but was not waited for still counts as existing, so stop must also have collected it.
    EXPECT_NE (::kill (pid, 0), 0) << "the program outlived its stop";
}
