// The editor of the built plug-in, open in the headless host while it plays a drum groove in real time:
// a page connected to the editor's web view receives the live view of the generated notes, at most once a
// tick, and nothing while nothing changes; "exportMIDI" opens the save dialog, which the test drives as a
// user would (pointer and keys through XTest), and answers when it closes.
#include "tests/display/OwnXServer.h"
#include "tests/display/XTestUser.h"
#include "tests/support/CopiedDeliverable.h"
#include "tests/support/Deliverables.h"
#include "tests/support/DrumModelFile.h"
#include "tests/support/KickGroove.h"
#include "tests/support/LoopbackClient.h"
#include "tests/support/ScratchFolder.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <optional>
#include <thread>

using olvanto::test::CopiedDeliverable;
using olvanto::test::deliverables;
using olvanto::test::EventStreamReader;
using olvanto::test::LoopbackClient;
using olvanto::test::ScratchFolder;
using olvanto::test::writeSingleHitDrumModel;

namespace
{
/** Two bars of a kick on every quarter, channel 10. */
void writeKicks (const juce::File& file)
{
    ASSERT_TRUE (olvanto::test::writeKickGroove (file, 2));
}

/** The host's editor session on the copied plug-in, with the editor's page side open to the test. */
struct EditorSession
{
    EditorSession (const CopiedDeliverable& copy, const juce::File& input, const juce::File& rootFile, bool playing,
                   double seconds)
    {
        rootFile.deleteFile();
        ::setenv ("OLVANTO_EDITOR_ROOT_FILE", rootFile.getFullPathName().toRawUTF8(), 1);
        juce::StringArray args { OLVANTO_HOST_PATH,       "editor",    copy.plugin.getFullPathName(),
                                 input.getFullPathName(), "--seconds", juce::String (seconds) };
        if (! playing)
            args.add ("--stopped");
        started = host.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
        ::unsetenv ("OLVANTO_EDITOR_ROOT_FILE");

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
        while (started && root.isEmpty() && host.isRunning() && std::chrono::steady_clock::now() < deadline)
        {
            root = rootFile.loadFileAsString().trim();
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
    }

    /** Waits for the session to end; answers its output. */
    juce::String finish()
    {
        const auto output = host.readAllProcessOutput();
        host.waitForProcessToFinish (30000);
        return output;
    }

    juce::ChildProcess host;
    bool started = false;
    juce::String root;
};

/** A user at the test's X server, on a connection of the test's own. */
struct XUser : olvanto::test::XTestUser
{

    /** The area of the top-level window with that title, once it shows (empty when it does not in time). */
    juce::Rectangle<int> waitForWindow (const char* title, int limitMs = 10000)
    {
        for (int waited = 0; display != nullptr && waited < limitMs; waited += 50)
        {
            ::Window rootWindow = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (XQueryTree (display, DefaultRootWindow (display), &rootWindow, &parent, &children, &count))
            {
                for (unsigned int i = 0; i < count; ++i)
                {
                    // The framework sets the name as UTF-8 text, which XFetchName does not answer.
                    XTextProperty name {};
                    XWindowAttributes attributes {};
                    const bool named = XGetWMName (display, children[i], &name) && name.value != nullptr;
                    const bool matches = named
                                         && std::string (reinterpret_cast<const char*> (name.value), name.nitems)
                                                == title;
                    if (name.value != nullptr)
                        XFree (name.value);
                    if (matches && XGetWindowAttributes (display, children[i], &attributes)
                        && attributes.map_state == IsViewable)
                    {
                        XFree (children);
                        return { attributes.x, attributes.y, attributes.width, attributes.height };
                    }
                }
                if (children != nullptr)
                    XFree (children);
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
        return {};
    }

    /** Keeps a picture of that screen area when OLVANTO_SCREENSHOT_DIR names a folder
        (tools/screenshots/export-dialog.sh). */
    void saveScreenshot (juce::Rectangle<int> area, const char* name)
    {
        const auto folder = juce::SystemStats::getEnvironmentVariable ("OLVANTO_SCREENSHOT_DIR", {});
        if (folder.isEmpty() || area.isEmpty())
            return;
        XImage* shot = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                                  (unsigned) area.getWidth(), (unsigned) area.getHeight(), AllPlanes, ZPixmap);
        if (shot == nullptr)
            return;
        juce::Image picture (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto pixel = XGetPixel (shot, x, y);
                picture.setPixelAt (x, y, olvanto::test::colourOfScreenPixel (pixel));
            }
        XDestroyImage (shot);
        const auto file = juce::File (folder).getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat png;
        EXPECT_TRUE (stream.openedOk() && png.writeImageToStream (picture, stream)) << file.getFullPathName();
    }

    /** Clicks there and gives the dialog a moment to follow. */
    void click (juce::Point<int> at)
    {
        XTestUser::click (at);
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
    }

    /** Types lower-case letters. */
    void type (const std::string& letters)
    {
        for (const auto letter : letters)
        {
            const char name[] = { letter, 0 };
            const auto code = XKeysymToKeycode (display, XStringToKeysym (name));
            XTestFakeKeyEvent (display, code, True, CurrentTime);
            XTestFakeKeyEvent (display, code, False, CurrentTime);
        }
        XSync (display, False);
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
    }
};

std::string invokeMessage (const std::string& name, int resultId)
{
    return R"({"eventId":"__juce__invoke","payload":{"name":")" + name + R"(","params":[],"resultId":)"
           + std::to_string (resultId) + "}}";
}

/** The answer of the call with that promise id, once it came (void when it did not in time). */
juce::var waitForAnswer (EventStreamReader& stream, int promiseId, int limitMs = 10000)
{
    for (int waited = 0; waited < limitMs; waited += 50)
    {
        for (const auto& [id, payload] : stream.waitFor (1u << 30, std::chrono::milliseconds (0)))
            if (id == "__juce__complete")
                if (const auto answer = juce::JSON::parse (juce::String (payload));
                    static_cast<int> (answer["promiseId"]) == promiseId)
                    return answer["result"];
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
    return {};
}

std::vector<juce::var> liveViews (const std::vector<std::pair<std::string, std::string>>& events)
{
    std::vector<juce::var> views;
    for (const auto& [id, payload] : events)
        if (id == "liveViewChanged")
            views.push_back (juce::JSON::parse (juce::String (payload)));
    return views;
}
/** Each test's stage: an X server of its own, a copy of the first deliverable with the single-hit drum model,
    and two bars of kicks to play. */
class HostedEditorLiveView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (display.isRunning());
        writeSingleHitDrumModel (copy.modelsFolder());
        writeKicks (scratch.file ("in.mid"));
    }

    /** Starts the host's editor session on the copy, playing the kicks or standing, for seconds. */
    EditorSession& startSession (bool playing, double seconds)
    {
        return runningSession.emplace (copy, scratch.file ("in.mid"), scratch.file ("root.txt"), playing, seconds);
    }

    olvanto::test::OwnXServer display;
    CopiedDeliverable copy { juce::File (deliverables[0].path) };
    ScratchFolder scratch;
    std::optional<EditorSession> runningSession;
};
} // namespace

TEST_F (HostedEditorLiveView, APageReceivesTheGeneratedNotesOfTheWindowAtMostOnceATick)
{
    auto& session = startSession (true, 8.0);
    ASSERT_TRUE (session.started);
    ASSERT_TRUE (session.root.startsWith ("http://127.0.0.1:")) << session.root;

    EventStreamReader stream (session.root);
    ASSERT_TRUE (stream.waitUntilOpen (std::chrono::seconds (10)));
    const auto listenStart = std::chrono::steady_clock::now();
    std::this_thread::sleep_for (std::chrono::seconds (4));
    const auto events = stream.waitFor (1u << 30, std::chrono::milliseconds (0));
    const auto listened = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - listenStart);
    const auto output = session.finish();
    EXPECT_TRUE (output.contains ("editor 832x520")) << output;

    const auto views = liveViews (events);
    // At 120 BPM a 16th lasts 125 ms, so the playing step moves about 32 times in 4 s; the timer ticks every
    // 33 ms and sends at most once a tick (one more for anything queued before the page connected).
    EXPECT_GE (views.size(), 20u);
    EXPECT_LE ((double) views.size(), listened.count() / 33.0 + 3.0);

    bool sawGeneratedNotes = false;
    for (size_t v = 0; v < views.size(); ++v)
    {
        const auto& view = views[v];
        const auto windowStart = static_cast<juce::int64> (view["windowStart"]);
        EXPECT_EQ (windowStart % 32, 0);
        EXPECT_EQ (static_cast<int> (view["steps"]), 32);
        const auto playing = static_cast<int> (view["playing"]);
        // The editor's first view may come from before the transport started.
        EXPECT_TRUE ((playing >= 0 && playing < 32) || (v == 0 && playing == -1)) << v << ": " << playing;
        for (int i = 0; i < view["output"].size(); ++i)
        {
            const auto& note = view["output"][i];
            sawGeneratedNotes = true;
            EXPECT_GT (static_cast<double> (note[0]) + static_cast<double> (note[1]), 0.0) << "overlaps the window";
            EXPECT_LT (static_cast<double> (note[0]), 32.0);
            EXPECT_TRUE (static_cast<int> (note[4]) >= 0 && static_cast<int> (note[4]) < 4) << "a lane the model plays";
        }
    }
    EXPECT_TRUE (sawGeneratedNotes);
}

TEST_F (HostedEditorLiveView, NothingIsSentWhileNothingChanges)
{
    auto& session = startSession (false, 5.0);
    ASSERT_TRUE (session.started);
    ASSERT_TRUE (session.root.startsWith ("http://127.0.0.1:")) << session.root;

    EventStreamReader stream (session.root);
    ASSERT_TRUE (stream.waitUntilOpen (std::chrono::seconds (10)));
    std::this_thread::sleep_for (std::chrono::seconds (2));
    const auto views = liveViews (stream.waitFor (1u << 30, std::chrono::milliseconds (0)));
    session.finish();

    // The first tick's view, which may have been sent before the page connected, and nothing after it.
    juce::String sent;
    for (const auto& view : views)
        sent << juce::JSON::toString (view, true) << "\n";
    EXPECT_LE (views.size(), 1u) << sent;
    for (const auto& view : views)
        EXPECT_EQ (static_cast<int> (view["playing"]), -1);
}

TEST_F (HostedEditorLiveView, ExportMidiAnswersWhenTheDrivenSaveDialogCloses)
{
    // The dialog starts in the user's music folder (the scratch home's).
    const auto music = juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {})).getChildFile ("Music");
    ASSERT_TRUE (music.createDirectory());

    auto& session = startSession (true, 14.0);
    ASSERT_TRUE (session.started);
    ASSERT_TRUE (session.root.startsWith ("http://127.0.0.1:")) << session.root;
    EventStreamReader stream (session.root);
    ASSERT_TRUE (stream.waitUntilOpen (std::chrono::seconds (10)));
    LoopbackClient client (session.root);
    XUser user;
    ASSERT_NE (user.display, nullptr);

    // Something to export: generated notes in the live view.
    bool generated = false;
    for (int waited = 0; ! generated && waited < 10000; waited += 100)
    {
        for (const auto& view : liveViews (stream.waitFor (1u << 30, std::chrono::milliseconds (0))))
            generated = generated || view["output"].size() > 0;
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }
    ASSERT_TRUE (generated);

    // Save: a name typed without an extension gets ".mid".
    ASSERT_TRUE (client.postMessages ({ invokeMessage ("exportMIDI", 1) }));
    auto dialog = user.waitForWindow ("Save MIDI File");
    ASSERT_FALSE (dialog.isEmpty()) << "the save dialog opened";
    EXPECT_TRUE (waitForAnswer (stream, 1, 300).isVoid()) << "no answer while the dialog is open";
    user.click ({ dialog.getCentreX(), dialog.getBottom() - 65 }); // the file name box
    user.type ("take");
    user.saveScreenshot (dialog, "export-dialog.png");
    user.click ({ dialog.getRight() - 55, dialog.getBottom() - 24 }); // Save
    const auto saved = waitForAnswer (stream, 1);
    EXPECT_EQ (juce::JSON::toString (saved, true),
               "{\"success\": true, \"filePath\": "
                   + juce::JSON::toString (music.getChildFile ("take.mid").getFullPathName()) + "}");

    juce::MidiFile midi;
    {
        juce::FileInputStream in (music.getChildFile ("take.mid"));
        ASSERT_TRUE (in.openedOk() && midi.readFrom (in));
    }
    int noteOns = 0;
    const auto lastBarsTicks = 4 * 4 * midi.getTimeFormat(); // "exportbars" is four bars unless set
    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (const auto* holder : *midi.getTrack (t))
            if (holder->message.isNoteOn())
            {
                ++noteOns;
                EXPECT_EQ (holder->message.getChannel(), 10);
                EXPECT_LT (holder->message.getTimeStamp(), lastBarsTicks);
            }
    EXPECT_GT (noteOns, 0);

    // A drag only begins in the editor's display, under a held mouse button: a headless view has neither, and
    // the page hears why instead of a success that started nothing.
    ASSERT_TRUE (client.postMessages ({ invokeMessage ("exportAndDragMidi", 3) }));
    const auto dragged = waitForAnswer (stream, 3);
    EXPECT_FALSE (static_cast<bool> (dragged["success"])) << juce::JSON::toString (dragged, true);
    EXPECT_TRUE (dragged["error"].toString().startsWith ("The MIDI file could not be dragged: "))
        << juce::JSON::toString (dragged, true);

    // The same chooser again, cancelled this time.
    ASSERT_TRUE (client.postMessages ({ invokeMessage ("exportMIDI", 2) }));
    dialog = user.waitForWindow ("Save MIDI File");
    ASSERT_FALSE (dialog.isEmpty());
    user.click ({ dialog.getRight() - 145, dialog.getBottom() - 24 }); // Cancel
    EXPECT_EQ (juce::JSON::toString (waitForAnswer (stream, 2), true),
               R"({"success": false, "error": "User cancelled"})");
    session.finish();
}
