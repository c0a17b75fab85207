// The live view: the window start, the note arrays and the object built from the processor's histories,
// and the events the editor's timer and transport listener send a page connected to it.
#include "editor/LiveView.h"
#include "processor/parameters/ParameterText.h"
#include "tests/support/EditorPage.h"
#include "tests/support/EngineInspector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

using olvanto::test::EditorPage;
using olvanto::test::jsonText;

namespace
{
// Builds notes by hand, places them in a processor's histories and compares what LiveView and the
// editor page make of them with exact numbers. The first two tests call LiveView's static
// functions with plain values; the later ones need an EditorPage, whose processor they change
// through its public fields. The event tests then run the page's timer and count what has arrived
// so far, so each count builds on the steps before it. A note with a negative length is one still
// held.
NoteHistory::Note makeNote (double start, double length, int note = 60, int velocity = 100, int lane = -1)
{
    NoteHistory::Note n;
    n.start = start;
    n.length = length;
    n.note = note;
    n.velocity = velocity;
    n.channel = 1;
    n.lane = lane;
    return n;
}

/** The five values of one element, as numbers. */
std::vector<double> valuesOf (const juce::var& element)
{
    // Every number is widened to double, so one vector comparison covers a whole element, but the
    // int or double type is lost. An element that isn't an array has size 0 and gives an empty
    // vector.
    std::vector<double> values;
    for (int i = 0; i < element.size(); ++i)
        values.push_back (static_cast<double> (element[i]));
    return values;
}
} // namespace

TEST (LiveView, WindowStartsAtTheStepOrLastPositionFloorDividedByTwoBars)
{
    // A step of 0 or more decides the window and the last position is ignored: step 0 with
    // position 99 gives 0. A negative step means stopped, and the position is rounded down to a
    // multiple of 32, so -1.0 gives -32, where truncation would give 0. NaN and infinity fall back
    // to 0.
    const struct
    {
        // The start needs 64 bits: the case at 1.0e10 is beyond the range of a 32-bit int.
        int currentStep;
        double lastPosition;
        juce::int64 windowStart;
    } cases[] = {
        { 31, 0.0, 0 },
        { 32, 0.0, 32 },
        { 0, 99.0, 0 },
        { -1, 70.0, 64 },
        { -1, -3.5, -32 },
        { -1, -1.0, -32 },
        { -1, -32.0, -32 },
        { -1, -33.0, -64 },
        { -1, 63.999, 32 },
        { -1, 0.0, 0 },
        { -5, 1.0e10, 10000000000 },
        { -1, std::numeric_limits<double>::quiet_NaN(), 0 },
        { -1, std::numeric_limits<double>::infinity(), 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (LiveView::getLiveWindowStart (c.currentStep, c.lastPosition), c.windowStart)
            << "step " << c.currentStep << ", last position " << c.lastPosition;
}

TEST (LiveView, NoteArraysAreRelativeToTheWindowAndHeldNotesReachThePlayedStep)
{
    const std::vector<NoteHistory::Note> notes {
        makeNote (40.0, -1.0, 36, 90, 2), // held: reaches lastPosition + 1
        makeNote (33.25, 2.5, 64, 70),
        makeNote (50.0, -1.0, 38, 80, 1), // held but begun after the last position: length 0
        makeNote (34.0, std::numeric_limits<double>::quiet_NaN(), 40, 10),
    };
    const auto array = LiveView::createLiveViewNoteArray (notes, 32, 45.5);
    ASSERT_EQ (array.size(), 4);
    // Elements hold start, length, note, velocity and lane; the channel is left out. The start is
    // 40 - 32 = 8, and the held note reaches 45.5 + 1 = 46.5, so its length is 46.5 - 40 = 6.5.
    EXPECT_EQ (valuesOf (array[0]), (std::vector<double> { 8.0, 6.5, 36, 90, 2 }));
    EXPECT_EQ (valuesOf (array[1]), (std::vector<double> { 1.25, 2.5, 64, 70, -1 }));
    // Here 46.5 - 50 would be -3.5, so the length is clamped to 0.
    EXPECT_EQ (valuesOf (array[2]), (std::vector<double> { 18.0, 0.0, 38, 80, 1 }));
    // A NaN length is treated like a held note: 46.5 - 34 = 12.5.
    EXPECT_EQ (valuesOf (array[3]), (std::vector<double> { 2.0, 12.5, 40, 10, -1 }));
    // Checked on the raw values because valuesOf hides whether a number is an int or a double.
    EXPECT_TRUE (array[0][2].isInt());
    EXPECT_TRUE (array[0][0].isDouble());
}

TEST (LiveView, TheObjectHoldsBothWindowsOfBothHistoriesInKeyOrder)
{
    EditorPage page;
    auto& processor = page.processor;
    processor.generatedNotes.addNote (makeNote (40.0, 2.0, 36, 100, 0)); // previous window
    processor.generatedNotes.addNote (makeNote (62.0, 4.0, 38, 90, 1));  // crosses into the current one
    processor.generatedNotes.addNote (makeNote (70.0, -1.0, 42, 80, 2)); // held
    processor.inputNotes.addNote (makeNote (65.0, 1.0, 48, 70));
    // With the transport stopped, position 70 puts the current window at 64 to 96 and the previous
    // one at 32 to 64.
    processor.generatedNotes.lastPosition = 70.0;
    processor.inputNotes.lastPosition = 70.0;
    processor.currentStep = -1;

    const auto object = LiveView::createLiveViewObject (processor);
    // The property set keeps insertion order, so the joined names show the order in which the keys
    // were added.
    const auto& keys = object.getDynamicObject()->getProperties();
    juce::StringArray names;
    for (const auto& key : keys)
        names.add (key.name.toString());
    EXPECT_EQ (names.joinIntoString (","), "windowStart,steps,playing,output,input,previousOutput,previousInput");
    EXPECT_EQ (static_cast<juce::int64> (object["windowStart"]), 64);
    EXPECT_EQ (static_cast<int> (object["steps"]), 32);
    EXPECT_EQ (static_cast<int> (object["playing"]), -1);

    ASSERT_EQ (object["output"].size(), 2);
    // The note from 62 to 66 overlaps both windows and is listed in both. Its start stays
    // negative, 62 - 64 = -2, instead of being cut at the window's edge.
    EXPECT_EQ (valuesOf (object["output"][0]), (std::vector<double> { -2.0, 4.0, 38, 90, 1 }));
    EXPECT_EQ (valuesOf (object["output"][1]), (std::vector<double> { 6.0, 1.0, 42, 80, 2 }));
    ASSERT_EQ (object["previousOutput"].size(), 2);
    // Previous notes are also measured from the current window start: 40 - 64 = -24.
    EXPECT_EQ (valuesOf (object["previousOutput"][0]), (std::vector<double> { -24.0, 2.0, 36, 100, 0 }));
    EXPECT_EQ (valuesOf (object["previousOutput"][1]), (std::vector<double> { -2.0, 4.0, 38, 90, 1 }));
    ASSERT_EQ (object["input"].size(), 1);
    EXPECT_EQ (valuesOf (object["input"][0]), (std::vector<double> { 1.0, 1.0, 48, 70, -1 }));
    EXPECT_EQ (object["previousInput"].size(), 0);

    // "getLiveView" answers the same object.
    EXPECT_EQ (jsonText (page.call ("getLiveView", "[]")), jsonText (object));

    // A running step overrides the last position, still 70. "playing" is the step inside its
    // window, so 31 stays 31 and 32 becomes 0 in the window starting at 32.
    processor.currentStep = 31;
    EXPECT_EQ (static_cast<juce::int64> (LiveView::createLiveViewObject (processor)["windowStart"]), 0);
    EXPECT_EQ (static_cast<int> (LiveView::createLiveViewObject (processor)["playing"]), 31);
    processor.currentStep = 32;
    EXPECT_EQ (static_cast<juce::int64> (LiveView::createLiveViewObject (processor)["windowStart"]), 32);
    EXPECT_EQ (static_cast<int> (LiveView::createLiveViewObject (processor)["playing"]), 0);
}

// The timer sends the live view when what the page sees changed and only then, at most once a tick; the
// transport's play and stop send it at once.
TEST (LiveView, TheTimerSendsChangesOnlyAndTheTransportForcesAnEvent)
{
    EditorPage page;
    auto& processor = page.processor;
    // Counts all events received since the page was made, not those since the last check.
    auto liveEvents = [&] { return page.eventsNamed ("liveViewChanged").size(); };

    ASSERT_TRUE (pumpMessagesUntil ([&] { return liveEvents() == 1; }, 5000))
        << "a new editor sends the live view at its first tick";
    page.runTimerFor (200);
    EXPECT_EQ (liveEvents(), 1u) << "nothing changed";

    // A plain field write notifies nobody, so the event has to come from the timer noticing the
    // difference.
    processor.generatedNotes.lastPosition = 70.0;
    page.runTimerFor (100);
    ASSERT_EQ (liveEvents(), 2u) << "the stopped window moved to the last position";
    EXPECT_EQ (static_cast<juce::int64> (page.eventsNamed ("liveViewChanged").back()["windowStart"]), 64);
    page.runTimerFor (200);
    EXPECT_EQ (liveEvents(), 2u);

    // Several changes between two ticks make one event.
    processor.currentStep = 64;
    processor.generatedNotes.addNote (makeNote (64.0, 1.0));
    processor.inputNotes.addNote (makeNote (64.0, 1.0));
    page.runTimerFor (100);
    ASSERT_EQ (liveEvents(), 3u);
    const auto playing = page.eventsNamed ("liveViewChanged").back();
    EXPECT_EQ (static_cast<int> (playing["playing"]), 0);
    EXPECT_EQ (playing["output"].size(), 1);
    EXPECT_EQ (playing["input"].size(), 1);

    // Change messages are delivered asynchronously on the message thread, so the event can only be
    // counted after the page has run for a while.
    processor.transportBroadcaster.sendChangeMessage();
    page.runTimerFor (100);
    EXPECT_EQ (liveEvents(), 4u) << "play or stop sends the live view even when nothing else changed";
    // The forced event must not be followed by a second one from a later tick.
    page.runTimerFor (200);
    EXPECT_EQ (liveEvents(), 4u);
}

// A scale found on the audio side (Learn) is sent once at the next tick; the page's own "setScale" is not
// echoed back to it.
TEST (LiveView, ScaleChangesAreSentUnlessThePageMadeThem)
{
    EditorPage page;
    auto& processor = page.processor;
    auto scaleEvents = [&] { return page.eventsNamed ("scaleChanged"); };

    page.runTimerFor (200);
    EXPECT_TRUE (scaleEvents().empty()) << "sent first when the counter moves";

    EXPECT_EQ (jsonText (page.call ("setScale", "[14, 0]")), R"({"root": 2, "mask": 4})");
    page.runTimerFor (200);
    EXPECT_TRUE (scaleEvents().empty()) << "the page made this change itself";

    auto setChoice = [&] (const char* id, int index)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.parameters.getParameter (id));
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) index));
    };
    setChoice ("scalemode", ScaleMode::learn);
    page.runTimerFor (100);
    const auto before = scaleEvents().size();
    const auto channel = juce::roundToInt (processor.parameters.getRawParameterValue ("learnchannel")->load());
    EngineInspector engine { processor.engine };
    ASSERT_TRUE (engine.learnScaleFromNote (juce::MidiMessage::noteOn (channel, 67, (juce::uint8) 100)));
    page.runTimerFor (200);

    const auto events = scaleEvents();
    ASSERT_EQ (events.size(), before + 1) << "one event for one change";
    EXPECT_EQ (static_cast<int> (events.back()["root"]), processor.currentScaleRoot.load());
    EXPECT_EQ (static_cast<int> (events.back()["mask"]), processor.currentScaleMask.load());
    EXPECT_EQ (events.back().getDynamicObject()->getProperties().getName (0).toString(), "root");
}

// A scale found on the audio side while the page's "setScale" is being answered: whether it lands before,
// during or after the answer is built, the page ends on the processor's scale, by the answer or by a
// "scaleChanged" after it. A second thread publishes one such change a little later each round, so that
// some rounds land between the editor's reading of the scale and its keeping of the counter.
TEST (LiveView, AScaleFoundWhileThePageSetsOneIsNeverLost)
{
    EditorPage page;
    auto& processor = page.processor;
    page.runTimerFor (100);

    for (int round = 0; round < 160; ++round)
    {
        SCOPED_TRACE (round);
        const int root = round % 12;
        const int asked = (1 << root) | (1 << (root + 4) % 12) | (1 << (root + 7) % 12); // a major triad
        const int detectedRoot = (root + 5) % 12;
        const auto delay = std::chrono::nanoseconds (50 * round);

        std::atomic<bool> watching { false };
        std::thread detection (
            [&]
            {
                watching = true;
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
                auto isAsked = [&]
                {
                    const auto now = processor.publishedScale.load();
                    return now.root == root && now.mask == asked;
                };
                while (! isAsked() && std::chrono::steady_clock::now() < deadline)
                {
                }
                const auto until = std::chrono::steady_clock::now() + delay;
                while (std::chrono::steady_clock::now() < until)
                {
                }
                processor.publishedScale.publish (detectedRoot, 4095);
            });
        while (! watching)
            std::this_thread::yield();
        const auto before = page.eventsNamed ("scaleChanged").size();
        const auto answer = page.call ("setScale", "[" + std::to_string (root) + ", " + std::to_string (asked) + "]");
        detection.join();
        page.runTimerFor (50);

        auto shown = answer;
        if (const auto events = page.eventsNamed ("scaleChanged"); events.size() > before)
            shown = events.back();
        const auto held = processor.publishedScale.load();
        ASSERT_EQ (static_cast<int> (shown["root"]), held.root);
        ASSERT_EQ (static_cast<int> (shown["mask"]), held.mask);
    }
}
