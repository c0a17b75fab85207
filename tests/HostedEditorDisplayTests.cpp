// The editor's display as a user's machine has it: the built plug-ins and the display program laid beside
// them, in the headless host (olvanto-host editor) on an X server of the test's own. What the modules need
// from the system, what an editor session opens, what the editor says when its display program is missing
// or dies, and the MIDI button's drag into a drop target of the test's own.
#include "tests/display/OwnXServer.h"
#include "tests/display/XTestUser.h"
#include "tests/display/XdndDropTarget.h"
#include "tests/support/CopiedDeliverable.h"
#include "tests/support/KickGroove.h"
#include "tests/support/ScratchFolder.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const juce::File vst3 (OLVANTO_VST3_PATH);
const juce::File vst2 (OLVANTO_VST2_PATH);

/** Sixteen bars of kicks on every quarter note, for the plug-in to answer. */
juce::File writeGroove (const juce::File& file)
{
    EXPECT_TRUE (olvanto::test::writeKickGroove (file, 16));
    return file;
}

/** Where a plug-in's display program is laid: the folder beside its code named after it with "_Display". */
juce::File displayProgramOf (const juce::File& plugin)
{
    const auto module =
        plugin.isDirectory()
            ? plugin.getChildFile ("Contents/x86_64-linux").getChildFile (plugin.getFileNameWithoutExtension() + ".so")
            : plugin;
    return module.getParentDirectory()
        .getChildFile (module.getFileNameWithoutExtension() + "_Display")
        .getChildFile ("olvanto-display");
}

/** What a command prints on its standard output (its errors go with it). */
juce::String outputOf (const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (! process.start (command))
        return {};
    return process.readAllProcessOutput();
}

/** The NEEDED entries of an ELF file's dynamic section, by readelf. */
juce::StringArray neededLibraries (const juce::File& file)
{
    juce::StringArray needed;
    for (const auto& line : juce::StringArray::fromLines (outputOf ({ "readelf", "-d", file.getFullPathName() })))
        if (line.contains ("(NEEDED)"))
            needed.add (line.fromFirstOccurrenceOf ("[", false, false).upToLastOccurrenceOf ("]", false, false));
    return needed;
}

/** olvanto-host in a process group of its own, its standard input a pipe, its output read line by line. */
class Host
{
public:
    explicit Host (std::vector<std::string> arguments, std::vector<std::string> extraEnvironment = {})
    {
        int input[2], output[2];
        if (::pipe2 (input, O_CLOEXEC) != 0 || ::pipe2 (output, O_CLOEXEC) != 0)
            return;
        std::vector<char*> argv { const_cast<char*> (OLVANTO_HOST_PATH) };
        for (auto& argument : arguments)
            argv.push_back (argument.data());
        argv.push_back (nullptr);
        // The extra variables take the place of inherited ones of the same name.
        const auto overridden = [&extraEnvironment] (const char* variable)
        {
            for (const auto& extra : extraEnvironment)
                if (const auto name = extra.substr (0, extra.find ('=') + 1);
                    std::strncmp (variable, name.c_str(), name.size()) == 0)
                    return true;
            return false;
        };
        std::vector<char*> envp;
        for (auto** variable = environ; *variable != nullptr; ++variable)
            if (! overridden (*variable))
                envp.push_back (*variable);
        for (auto& variable : extraEnvironment)
            envp.push_back (variable.data());
        envp.push_back (nullptr);

        pid = ::fork();
        if (pid == 0)
        {
            ::setpgid (0, 0);
            ::dup2 (input[0], 0);
            ::dup2 (output[1], 1);
            ::dup2 (output[1], 2);
            ::execve (OLVANTO_HOST_PATH, argv.data(), envp.data());
            ::_exit (127);
        }
        ::setpgid (pid, pid);
        ::close (input[0]);
        ::close (output[1]);
        commands = input[1];
        answers = output[0];
    }

    ~Host()
    {
        if (commands >= 0)
            ::close (commands);
        if (pid > 0 && ! finished)
        {
            ::kill (-pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }
        if (answers >= 0)
            ::close (answers);
    }

    void send (const std::string& line)
    {
        const auto text = line + "\n";
        [[maybe_unused]] const auto written = ::write (commands, text.data(), text.size());
    }

    void endInput()
    {
        ::close (commands);
        commands = -1;
    }

    /** The next line that starts with `prefix`, waiting at most `limit`; empty when none came. */
    juce::String waitForLine (const juce::String& prefix, Clock::duration limit = 60s)
    {
        const auto end = Clock::now() + limit;
        for (;;)
        {
            for (auto newline = pending.indexOfChar ('\n'); newline >= 0; newline = pending.indexOfChar ('\n'))
            {
                const auto line = pending.substring (0, newline);
                pending = pending.substring (newline + 1);
                everything << line << "\n";
                if (line.startsWith (prefix))
                    return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (end - Clock::now()).count();
            pollfd watch { answers, POLLIN, 0 };
            if (left <= 0 || ::poll (&watch, 1, (int) left) <= 0)
                return {};
            char buffer[4096];
            const auto got = ::read (answers, buffer, sizeof buffer);
            if (got <= 0)
                return {};
            pending += juce::String::fromUTF8 (buffer, (int) got);
        }
    }

    /** Waits for the host to end, at most `limit`: its exit code, or -1 when it had to be killed. */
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
            waitForLine ("\x01", 20ms); // keeps reading, so the host never blocks on a full pipe
        }
        return -1;
    }

    /** The host's child process running the display program, or 0. */
    pid_t displayProcess() const
    {
        for (const auto& task :
             juce::File ("/proc/" + juce::String (pid) + "/task").findChildFiles (juce::File::findDirectories, false))
            for (const auto& word :
                 juce::StringArray::fromTokens (task.getChildFile ("children").loadFileAsString(), " \n", ""))
                if (juce::File ("/proc/" + word + "/comm").loadFileAsString().trim() == "olvanto-display")
                    return (pid_t) word.getIntValue();
        return 0;
    }

    pid_t pid = -1;
    bool finished = false;
    juce::String everything; // every line read so far
    int commands = -1, answers = -1;

private:
    juce::String pending;
};

/** What the test sees of the screen, and the pointer it moves, on a connection of its own. */
class TestScreen : public olvanto::test::XTestUser
{
public:
    juce::Colour pixelAt (juce::Point<int> position)
    {
        auto* image = XGetImage (display, DefaultRootWindow (display), position.x, position.y, 1, 1, AllPlanes,
                                 ZPixmap);
        if (image == nullptr)
            return {};
        const auto pixel = XGetPixel (image, 0, 0);
        XDestroyImage (image);
        return olvanto::test::colourOfScreenPixel (pixel);
    }
};

/** Where the host's editor window shows (no window manager: at its requested place) and what the editor's
    two states look like there: the page's light background, or the message's dark one. */
constexpr juce::Point<int> editorOrigin { 40, 40 };
const juce::Point<int> editorCorner = editorOrigin + juce::Point<int> { 6, 6 };
const juce::Colour messageBackground (0xff1b1d21);

bool showsPage (juce::Colour colour)
{
    return colour.getBrightness() > 0.7f;
}

template <typename Condition>
bool waitUntil (Condition condition, Clock::duration limit = 30s)
{
    const auto end = Clock::now() + limit;
    while (! condition())
    {
        if (Clock::now() >= end)
            return false;
        std::this_thread::sleep_for (50ms);
    }
    return true;
}

/** The processes on the test's X server that belong to the display (the program and the browser engine's
    own), found by the display their environment names. */
int processesOnDisplay (const juce::String& display)
{
    int count = 0;
    for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        if (! entry.getFileName().containsOnly ("0123456789"))
            continue;
        juce::MemoryBlock environment;
        if (! entry.getChildFile ("environ").loadFileAsData (environment))
            continue;
        const auto comm = entry.getChildFile ("comm").loadFileAsString().trim();
        const auto text = juce::String::fromUTF8 ((const char*) environment.getData(), (int) environment.getSize());
        if ((comm == "olvanto-display" || comm.startsWith ("WebKit"))
            && juce::StringArray::fromTokens (text.replaceCharacter ('\0', '\n'), "\n", "")
                   .contains ("DISPLAY=" + display))
            ++count;
    }
    return count;
}

class HostedEditorDisplay : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { xServer = std::make_unique<olvanto::test::OwnXServer>(); }
    static void TearDownTestSuite() { xServer.reset(); }
    void SetUp() override { ASSERT_TRUE (xServer->isRunning()); }

    static inline std::unique_ptr<olvanto::test::OwnXServer> xServer;
};
} // namespace

TEST_F (HostedEditorDisplay, ThePluginsNeedNoToolkitAndTheDisplayProgramOnlyVersionedLibraries)
{
    for (const auto& plugin : { vst3, vst2 })
    {
        SCOPED_TRACE (plugin.getFullPathName());
        const olvanto::test::CopiedDeliverable copy (plugin);
        const auto needed = neededLibraries (copy.module());
        ASSERT_FALSE (needed.isEmpty());
        for (const auto& library : needed)
            for (const auto* toolkit : { "gtk", "gdk", "glib", "gobject", "gio", "webkit", "javascriptcore", "soup" })
                EXPECT_FALSE (library.containsIgnoreCase (toolkit)) << library;

        const auto program = displayProgramOf (plugin);
        ASSERT_TRUE (program.existsAsFile()) << program.getFullPathName();
        const auto programNeeds = neededLibraries (program);
        EXPECT_TRUE (programNeeds.contains ("libwebkit2gtk-4.0.so.37")) << programNeeds.joinIntoString (" ");
        EXPECT_TRUE (programNeeds.contains ("libgtk-3.so.0")) << programNeeds.joinIntoString (" ");
        for (const auto& library : programNeeds)
            EXPECT_TRUE (library.matchesWildcard ("*.so.*", false)) << library << " is not a versioned name";
    }
}

TEST_F (HostedEditorDisplay, AnEditorSessionShowsThePageWithoutOpeningAnUnversionedToolkitLibrary)
{
    olvanto::test::ScratchFolder scratch;
    const auto trace = scratch.file ("openat.txt");
    const auto picture = scratch.file ("editor.png");
    const auto output = outputOf ({ "strace", "-f", "-qq", "-e", "trace=openat", "-o", trace.getFullPathName(),
                                    OLVANTO_HOST_PATH, "editor", vst3.getFullPathName(), "--seconds", "6", "--picture",
                                    picture.getFullPathName() });
    ASSERT_TRUE (output.contains ("editor 832x520")) << output;

    const auto opened = trace.loadFileAsString();
    ASSERT_TRUE (opened.contains ("libwebkit2gtk-4.0.so.37")) << "the display program never ran";
    for (const auto* unversioned : { "libwebkit2gtk-4.0.so\"", "libgtk-3.so\"" })
        EXPECT_FALSE (opened.contains (unversioned)) << unversioned;

    const auto image = juce::ImageFileFormat::loadFrom (picture);
    ASSERT_TRUE (image.isValid());
    EXPECT_TRUE (showsPage (image.getPixelAt (6, 6))) << image.getPixelAt (6, 6).toDisplayString (false);
}

TEST_F (HostedEditorDisplay, WithoutTheDisplayProgramThePluginPlaysAndTheEditorSaysWhy)
{
    for (const auto& plugin : { vst3, vst2 })
    {
        SCOPED_TRACE (plugin.getFullPathName());
        const olvanto::test::CopiedDeliverable copy (plugin);
        ASSERT_TRUE (juce::File (OLVANTO_SHIPPED_MODELS_DIR).copyDirectoryTo (copy.modelsFolder()));
        displayProgramOf (copy.plugin).getParentDirectory().deleteRecursively();
        olvanto::test::ScratchFolder scratch;
        const auto picture = scratch.file ("editor.png");
        const auto groove = writeGroove (scratch.file ("groove.mid"));

        const auto output = outputOf ({ OLVANTO_HOST_PATH, "editor", copy.plugin.getFullPathName(),
                                        groove.getFullPathName(), "--seconds", "3", "--picture",
                                        picture.getFullPathName() });
        ASSERT_TRUE (output.contains ("editor 832x520")) << output;
        EXPECT_FALSE (output.contains (" 0 note-ons")) << output;

        const auto image = juce::ImageFileFormat::loadFrom (picture);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getPixelAt (6, 6), messageBackground) << "the editor shows no message";
    }
}

TEST_F (HostedEditorDisplay, AKilledDisplayIsReportedClosingIsBoundedAndReopeningShowsThePage)
{
    TestScreen screen;
    ASSERT_NE (screen.display, nullptr);
    Host host ({ "editor", vst3.getFullPathName().toStdString(), "--commands", "--stopped" });
    ASSERT_TRUE (host.waitForLine ("ready").isNotEmpty()) << host.everything;

    host.send ("open");
    ASSERT_TRUE (host.waitForLine ("opened").isNotEmpty()) << host.everything;
    ASSERT_TRUE (waitUntil ([&] { return showsPage (screen.pixelAt (editorCorner)); })) << "no page";

    ::kill (host.displayProcess(), SIGKILL);
    EXPECT_TRUE (waitUntil ([&] { return screen.pixelAt (editorCorner) == messageBackground; }))
        << "the editor does not say that its display has gone";

    // The message's button starts the display again.
    screen.moveTo (editorOrigin + juce::Point<int> { 140, 520 - 48 });
    std::this_thread::sleep_for (200ms);
    screen.button (true);
    screen.button (false);
    EXPECT_TRUE (waitUntil ([&] { return showsPage (screen.pixelAt (editorCorner)); })) << "not started again";
    ::kill (host.displayProcess(), SIGKILL);
    ASSERT_TRUE (waitUntil ([&] { return screen.pixelAt (editorCorner) == messageBackground; }));

    const auto closing = Clock::now();
    host.send ("close");
    ASSERT_TRUE (host.waitForLine ("closed", 10s).isNotEmpty()) << host.everything;
    EXPECT_LT (Clock::now() - closing, 3s);

    host.send ("open");
    ASSERT_TRUE (host.waitForLine ("opened").isNotEmpty()) << host.everything;
    EXPECT_TRUE (waitUntil ([&] { return showsPage (screen.pixelAt (editorCorner)); })) << "no page after reopening";

    // A display that no longer answers at all: closing waits for it a bounded time, then ends it.
    ASSERT_NE (host.displayProcess(), 0);
    ::kill (host.displayProcess(), SIGSTOP);
    const auto closingStopped = Clock::now();
    host.send ("close");
    ASSERT_TRUE (host.waitForLine ("closed", 10s).isNotEmpty()) << host.everything;
    EXPECT_LT (Clock::now() - closingStopped, 4s);

    host.endInput();
    EXPECT_EQ (host.wait (30s), 0) << host.everything;
}

TEST_F (HostedEditorDisplay, FiftyOpeningsAndClosingsLeaveNoDisplayProcessBehind)
{
    const auto display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
    ASSERT_EQ (processesOnDisplay (display), 0);
    Host host ({ "editor", vst3.getFullPathName().toStdString(), "--seconds", "0.3", "--cycles", "50", "--stopped" });
    ASSERT_EQ (host.wait (600s), 0) << host.everything;
    EXPECT_TRUE (waitUntil ([&] { return processesOnDisplay (display) == 0; }, 10s))
        << processesOnDisplay (display) << " display processes outlived their editors";
}

TEST_F (HostedEditorDisplay, DraggingTheMidiButtonDropsTheLastBarsPlayedOnATarget)
{
    TestScreen screen;
    ASSERT_NE (screen.display, nullptr);
    olvanto::test::ScratchFolder scratch;
    const auto groove = writeGroove (scratch.file ("groove.mid"));
    Host host ({ "editor", vst3.getFullPathName().toStdString(), groove.getFullPathName().toStdString(), "--commands" },
               { "TMPDIR=" + scratch.folder.getFullPathName().toStdString() });
    ASSERT_TRUE (host.waitForLine ("ready").isNotEmpty()) << host.everything;
    host.send ("open");
    ASSERT_TRUE (host.waitForLine ("opened").isNotEmpty()) << host.everything;
    ASSERT_TRUE (waitUntil ([&] { return showsPage (screen.pixelAt (editorCorner)); })) << "no page";
    std::this_thread::sleep_for (6s); // a few bars played

    olvanto::test::XdndDropTarget target ({ 1000, 700, 200, 200 });
    ASSERT_TRUE (target.isOpen());

    // The MIDI button sits at the right end of the page's top bar.
    const auto button = editorOrigin + juce::Point<int> { 791, 32 };
    screen.moveTo (button);
    std::this_thread::sleep_for (300ms);
    screen.button (true);
    std::this_thread::sleep_for (200ms);
    const auto drop = juce::Point<int> { 1100, 800 };
    for (int step = 1; step <= 30; ++step)
    {
        screen.moveTo (button + (drop - button) * step / 30);
        std::this_thread::sleep_for (60ms);
    }
    EXPECT_TRUE (waitUntil ([&] { return target.getEnters() > 0; }, 10s)) << "the drag never reached the target";
    screen.moveTo (drop.translated (2, 2));
    std::this_thread::sleep_for (200ms);
    screen.button (false);
    ASSERT_TRUE (waitUntil ([&] { return target.getDroppedUris().isNotEmpty(); }, 10s)) << "nothing was dropped";

    const auto uris = juce::StringArray::fromLines (target.getDroppedUris().trim());
    ASSERT_EQ (uris.size(), 1) << target.getDroppedUris();
    const auto file = juce::URL (uris[0]).getLocalFile();
    EXPECT_EQ (file.getParentDirectory(), scratch.folder) << uris[0];

    juce::MidiFile midi;
    juce::FileInputStream in (file);
    ASSERT_TRUE (in.openedOk() && midi.readFrom (in)) << file.getFullPathName();
    int noteOns = 0;
    const auto lastBarsTicks = 4 * 4 * midi.getTimeFormat(); // "exportbars" is four bars unless set
    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (const auto* holder : *midi.getTrack (t))
            if (holder->message.isNoteOn())
            {
                ++noteOns;
                EXPECT_LT (holder->message.getTimeStamp(), lastBarsTicks);
            }
    EXPECT_GT (noteOns, 0);

    host.endInput();
    EXPECT_EQ (host.wait (30s), 0) << host.everything;
}
