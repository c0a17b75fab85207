/*
 * Checks what a processor does with each audio block: where step and bar boundaries fall, how
 * input notes are recorded, when groove requests are taken, and what starting or stopping the
 * transport resets or sends. The timing tests call BlockTiming directly; the fixture tests push
 * blocks through a BlockDriver, which moves the play head on by each block, and then read the
 * engine through an EngineInspector. State carries over from block to block, so the order of
 * process calls is part of each test. At 48000 Hz and 120 BPM a step lasts 6000 samples and a bar
 * 96000, which is where most expected numbers come from.
 */
#include "processor/timing/BlockTiming.h"
#include "processor/shell/OlvantoAudioProcessor.h"
#include "processor/parameters/ParameterIds.h"
#include "processor/parameters/ParameterText.h"

#include "support/BlockDriver.h"
#include "support/ModelFixtures.h"
#include "support/EngineInspector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

using olvanto::test::BlockDriver;
using olvanto::test::MidiEvent;

namespace
{
// With the default 120 BPM at 48000 Hz a step is 48000 * 60 / 120 / 4 = 6000 samples. A nullopt
// time gives a playing host that reports no position in samples.
juce::AudioPlayHead::PositionInfo playingAt (juce::Optional<juce::int64> time, juce::Optional<double> bpm = 120.0)
{
    juce::AudioPlayHead::PositionInfo info;
    info.setIsPlaying (true);
    info.setTimeInSamples (time);
    info.setBpm (bpm);
    return info;
}

// The sample is an offset inside the block, not a timeline time. Velocity 0 still builds a note-on
// status byte, which JUCE's isNoteOff() accepts as a note-off by default; some tests below rely on
// that.
MidiEvent on (int sample, int note, int velocity = 100, int channel = 1)
{
    return { sample, juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity) };
}

MidiEvent off (int sample, int note, int velocity = 0, int channel = 1)
{
    return { sample, juce::MidiMessage::noteOff (channel, note, (juce::uint8) velocity) };
}

MidiEvent cc (int sample, int controller, int value, int channel = 1)
{
    return { sample, juce::MidiMessage::controllerEvent (channel, controller, value) };
}

// JUCE merges change messages that are posted before a dispatch into one callback, so a transition
// has to be dispatched before the next one if both are to be counted.
struct ChangeCounter : juce::ChangeListener
{
    int count = 0;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
};
} // namespace

//==============================================================================
TEST (BlockTiming, BarLinesBoundariesAndTheTimeBaseOfABlock)
{
    using Position = vorn::MidiUtils::Position;
    // An offset or barLine of -1 means that the block has none. A boundary on the first sample
    // after the block is pulled back to the block's last sample: the block at 95488 reports the
    // bar line of 96000 at 511 instead of 512. The block that starts on such a boundary then looks
    // ahead, so the one at 6000 reports step 2, 6000 samples away. Time 0 is different and reports
    // step 0 at its own first sample. At 44100 Hz and 100 BPM a step is 6615 samples, and 6615 -
    // 6200 = 415.
    const struct
    {
        const char* what;
        Position position;
        double sampleRate;
        int offset;
        juce::int64 step;
        int stepInBar;
        int barLine;
        double boundaryTime;
    } cases[] = {
        { "no position: step 0 at sample 0 and a bar", Position(), 48000.0, 0, 0, 0, 0, 0.0 },
        { "no time in samples, 90 BPM", playingAt (juce::nullopt, 90.0), 48000.0, 0, 0, 0, 0, 0.0 },
        { "time 0: step 0 at sample 0 and a bar", playingAt (0), 48000.0, 0, 0, 0, 0, 0.0 },
        { "the block that covers sample 6000", playingAt (5632), 48000.0, 368, 1, 1, -1, 368.0 },
        { "a block without a boundary measures from the next one", playingAt (6000), 48000.0, -1, 2, 0, -1, 6000.0 },
        { "a bar line at 96000", playingAt (95800), 48000.0, 200, 16, 0, 200, 200.0 },
        { "bar line on the next block's first sample", playingAt (96000 - 512), 48000.0, 511, 16, 0, 511, 511.0 },
        { "count-in: step -1 is the bar's last step", playingAt (-6512), 48000.0, 511, -1, 15, -1, 511.0 },
        { "count-in ending on the timeline start", playingAt (-512), 48000.0, 511, 0, 0, 511, 511.0 },
        { "44100 Hz at 100 BPM", playingAt (6200, 100.0), 44100.0, 415, 1, 1, -1, 415.0 },
    };
    for (const auto& c : cases)
    {
        const auto t = BlockTiming::forBlock (c.sampleRate, 512, c.position);
        EXPECT_EQ (t.step.sampleOffset, c.offset) << c.what;
        EXPECT_EQ (t.hasBoundary(), c.offset >= 0) << c.what;
        EXPECT_EQ (t.step.step, c.step) << c.what;
        // Without a boundary in the block the table's stepInBar is only a filler, as in the row at
        // 6000 with step 2 and 0, so it is not compared.
        if (c.offset >= 0)
        {
            EXPECT_EQ (t.step.stepInBar, c.stepInBar) << c.what;
        }
        EXPECT_EQ (t.barLineOffset, c.barLine) << c.what;
        EXPECT_NEAR (t.boundaryTime, c.boundaryTime, 1e-6) << c.what;
    }
}

// A position is the reported step plus the distance from its boundary, divided by the step length,
// so samples before the boundary get fractions below the step number.
TEST (BlockTiming, SamplesBecomePositionsInSteps)
{
    // The boundary of step 1 is at 368. Sample 68 lies 300 samples earlier, which gives 1 - 300 /
    // 6000 = 0.95.
    const auto inside = BlockTiming::forBlock (48000.0, 512, playingAt (5632));
    EXPECT_DOUBLE_EQ (inside.positionOf (368), 1.0);
    EXPECT_DOUBLE_EQ (inside.positionOf (68), 0.95);

    // No boundary falls in this block, so it counts back from step 2 at 12000, which is 3000
    // samples away: 2 - 3000 / 6000 = 1.5.
    const auto between = BlockTiming::forBlock (48000.0, 512, playingAt (9000));
    EXPECT_DOUBLE_EQ (between.positionOf (0), 1.5);

    // Step -1 starts 512 samples in and is reported at 511, and positions are measured from that
    // reported offset. Sample 511 is therefore exactly -1.0, not a fraction below it.
    const auto countIn = BlockTiming::forBlock (48000.0, 512, playingAt (-6512));
    EXPECT_DOUBLE_EQ (countIn.positionOf (511), -1.0);
    EXPECT_LT (countIn.positionOf (0), -1.0);
}

//==============================================================================
class BlockProcessingTest : public ::testing::Test
{
protected:
    // The listener is a member declared after the processor and so is destroyed before it;
    // TearDown has to unregister it while both still exist.
    void SetUp() override { processor.transportBroadcaster.addChangeListener (&changes); }
    void TearDown() override { processor.transportBroadcaster.removeChangeListener (&changes); }

    // Takes the value in the parameter's own units, because setValueNotifyingHost expects the
    // normalised range 0 to 1. The id must name an existing parameter, as the pointer is used
    // without a check.
    void setPlain (const char* id, float value)
    {
        auto* p = processor.parameters.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    // Sets only the time of the next block. Later blocks follow on from it without another call,
    // until a test sets timeInSamples again.
    void playFrom (juce::int64 time)
    {
        driver.playHead.timeInSamples = time;
        driver.setPlaying (true);
    }

    // Delivers a waiting message at once on this thread, so no message loop has to run. The result
    // is the total since SetUp, which is why the tests compare running totals such as 1, 2, 3.
    int changeMessages()
    {
        processor.transportBroadcaster.dispatchPendingMessages();
        return changes.count;
    }

    /** Starts playing at 0 and leaves the step state as the step driver does once step 0 has begun; the
        blocks that follow up to sample 6000 have no boundary, so they record into step 0 or step 1. */
    void playIntoStepZero()
    {
        // The block from 0 to 511 contains the boundary of step 0. Afterwards the play head is at
        // 512, the start that later expected positions are counted from. The ASSERT macros need a
        // function that returns void.
        playFrom (0);
        driver.process (512);
        ASSERT_TRUE (engine.isStepActive());
        ASSERT_EQ (engine.getStepIndex(), 0);
    }

    // The range is far wider than any position used here, negative count-in positions included, so
    // it returns the whole history.
    std::vector<NoteHistory::Note> inputHistory() const { return processor.inputNotes.getNotesInRange (-1.0e9, 1.0e9); }

    // Members are built in the order of declaration. The engine inspector and the driver both take
    // this processor, so it has to come before them.
    OlvantoAudioProcessor processor;
    EngineInspector engine { processor.engine };
    BlockDriver driver { processor, 48000.0, 8192 };
    ChangeCounter changes;
};

TEST_F (BlockProcessingTest, TransportStartAndStopEachSendOneChangeMessage)
{
    // A block that is stopped from the outset is no transition and must not post a message.
    driver.process (512);
    EXPECT_EQ (changeMessages(), 0);
    EXPECT_FALSE (processor.transportPlaying.load());

    playFrom (0);
    driver.process (512);
    driver.process (512);
    EXPECT_EQ (changeMessages(), 1);
    EXPECT_TRUE (processor.transportPlaying.load());
    EXPECT_TRUE (processor.wasPlayingLastBlock());

    // Without a value here the -1 expected after the stop would prove nothing, since no step might
    // have been published.
    processor.currentStep = 7; // as the step driver publishes it
    driver.setPlaying (false);
    driver.process (512);
    EXPECT_EQ (changeMessages(), 2);
    EXPECT_FALSE (processor.transportPlaying.load());
    EXPECT_EQ (processor.currentStep.load(), -1);

    // Every stopped block clears the published step, also when the transport was already stopped.
    processor.currentStep = 3;
    driver.process (512);
    EXPECT_EQ (processor.currentStep.load(), -1);
    EXPECT_EQ (changeMessages(), 2);

    // A position that is absent altogether is a stopped block too.
    playFrom (0);
    driver.process (512);
    EXPECT_EQ (changeMessages(), 3);
    // Only the position goes away while the driver is still set to playing, so the stop has to be
    // detected from the missing position.
    driver.playHead.hasPosition = false;
    driver.process (512);
    EXPECT_EQ (changeMessages(), 4);
    EXPECT_FALSE (processor.wasPlayingLastBlock());
}

TEST_F (BlockProcessingTest, TheBarCounterCountsBarLinesFromTheTimelineStart)
{
    // The counter is -1 after the reset at the start of playback, and the bar line at time 0
    // brings it to 0.
    playFrom (0);
    driver.process (512);
    EXPECT_EQ (engine.getBarCounter(), 0); // time 0 starts a bar

    // 512-sample blocks: the bar line at 96000 lies in the block that starts at 95744.
    for (juce::int64 start = 512; start < 95744; start += 512)
        driver.process (512);
    // The loop has covered samples 512 to 95743, so the next bar line is still ahead. The
    // following block reaches 96255 and has it at offset 256.
    EXPECT_EQ (engine.getBarCounter(), 0);
    driver.process (512);
    EXPECT_EQ (engine.getBarCounter(), 1);
    driver.process (512);
    EXPECT_EQ (engine.getBarCounter(), 1);
}

// With no time in samples, each block is treated as step 0 at sample 0 with a bar line. Three
// blocks count from -1 to 2.
TEST_F (BlockProcessingTest, WithoutAHostTimeEveryBlockCountsABar)
{
    driver.playHead.timeInSamples = juce::nullopt;
    driver.setPlaying (true);
    for (int i = 0; i < 3; ++i)
        driver.process (512);
    EXPECT_EQ (engine.getBarCounter(), 2);
}

TEST_F (BlockProcessingTest, InputNotesArePlacedOnTheStepGridAndTakenForDrumsWithoutAModel)
{
    // The block covers 5632 to 6143, so sample 368 is exactly 6000, the start of step 1. Note 36
    // begins in step 0 and ends in step 1, which shows that a note can be closed across a
    // boundary.
    playFrom (5632);
    driver.process (512, { on (0, 36), on (368, 38), off (400, 36, 64), on (500, 20) });

    const auto notes = inputHistory();
    ASSERT_EQ (notes.size(), 2u); // note 20 is no drum and stays out of the history
    EXPECT_NEAR (notes[0].start, 5632.0 / 6000.0, 1e-12);
    EXPECT_NEAR (notes[0].length, 400.0 / 6000.0, 1e-12); // closed by its note-off at 6032
    EXPECT_EQ (notes[0].lane, 0);
    EXPECT_EQ (notes[1].start, 1.0); // the boundary sample is the step itself
    // A length of -1 marks a note that is still open, because its note-off has not arrived.
    EXPECT_EQ (notes[1].length, -1.0);
    EXPECT_EQ (notes[1].lane, 1);
    EXPECT_EQ (notes[1].channel, 1);
    EXPECT_EQ (notes[1].velocity, 100);
}

TEST_F (BlockProcessingTest, StepListsKeepEveryNoteEventInArrivalOrder)
{
    playIntoStepZero();
    // The block starts at 512, so these events lie within the first tenth of step 0 and belong in
    // the current list, none in the next.
    driver.process (512, { on (0, 36, 90), cc (5, 7, 10), off (10, 36, 64), on (20, 20), on (30, 50, 0) });

    // Control changes are no step input; note-offs keep their release velocity; a note-on of velocity 0
    // is a note-off; notes without a drum class still count for the step.
    const auto& list = engine.input.getCurrentStepInput();
    ASSERT_EQ (list.count, 4);
    EXPECT_TRUE (list.events[0].noteOn);
    EXPECT_EQ (list.events[0].velocity, 90);
    EXPECT_FALSE (list.events[1].noteOn);
    EXPECT_EQ (list.events[1].velocity, 64);
    EXPECT_EQ (list.events[2].note, 20);
    EXPECT_FALSE (list.events[3].noteOn);
    EXPECT_EQ (engine.input.getNextStepInput().count, 0);
}

// Half a step is 3000 samples. An event at 2999 stays with step 0, while 3000 is exactly half a
// step before 6000 and already goes to the list for step 1. The rule covers note-offs too, so the
// note-off of 40 can land in a later list than its note-on.
TEST_F (BlockProcessingTest, AnEventHalfAStepOrLessBeforeTheBoundaryCountsForTheNewStep)
{
    playIntoStepZero();
    driver.playHead.timeInSamples = 2000;
    // The block ends at 4000, before the boundary, so the next-step list has not yet become the
    // current one and both can be inspected.
    driver.process (2000, { on (999, 40), on (1000, 41), off (1999, 40) }); // 2999, 3000 and 3999

    EXPECT_EQ (engine.input.getCurrentStepInput().count, 1);
    EXPECT_EQ (engine.input.getCurrentStepInput().events[0].note, 40);
    ASSERT_EQ (engine.input.getNextStepInput().count, 2);
    EXPECT_EQ (engine.input.getNextStepInput().events[0].note, 41);
    EXPECT_FALSE (engine.input.getNextStepInput().events[1].noteOn);

    // Only the step lists are rounded to a step. The history keeps the exact positions, 2999 /
    // 6000 and 0.5, for the same two notes.
    const auto notes = inputHistory();
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_NEAR (notes[0].start, 2999.0 / 6000.0, 1e-12);
    EXPECT_EQ (notes[1].start, 0.5);
}

TEST_F (BlockProcessingTest, ACountInGivesNegativePositions)
{
    // Sample 0 is 511 samples before the reported boundary of step -1, which gives -1 - 511 /
    // 6000. Positions keep falling below zero instead of being clamped to the timeline start.
    playFrom (-6512);
    driver.process (512, { on (0, 36), on (511, 38) });
    const auto notes = inputHistory();
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_NEAR (notes[0].start, -1.0 - 511.0 / 6000.0, 1e-12);
    EXPECT_EQ (notes[1].start, -1.0);
}

// Only one note per pitch can be open. The block starts at 512, so the second note-on at 812 ends
// the first note after 300 samples, and the last event at 962 ends the second after 150. An open
// note id of 0 means that none is open. The step list still receives all three events, with no
// extra note-off for the forced close.
TEST_F (BlockProcessingTest, ARepeatedNoteOnClosesTheOpenNoteFirst)
{
    playIntoStepZero();
    driver.process (512, { on (0, 42), on (300, 42), on (450, 42, 0) }); // the last one is a note-off

    const auto notes = inputHistory();
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_NEAR (notes[0].start, 512.0 / 6000.0, 1e-12);
    EXPECT_NEAR (notes[0].length, 300.0 / 6000.0, 1e-12);
    EXPECT_NEAR (notes[1].start, 812.0 / 6000.0, 1e-12);
    EXPECT_NEAR (notes[1].length, 150.0 / 6000.0, 1e-12);
    EXPECT_EQ (engine.input.getOpenNoteId (42), 0u);
    EXPECT_EQ (engine.input.getCurrentStepInput().count, 3);
}

TEST_F (BlockProcessingTest, AStepListKeepsThirtyTwoEventsButTheHistoryKeepsEveryNote)
{
    playIntoStepZero();
    std::vector<MidiEvent> input;
    // Notes 35 to 74 at one sample's distance. All of them have a drum lane, so the history has no
    // reason to leave one out.
    for (int i = 0; i < 40; ++i)
        input.push_back (on (i, 35 + i));
    driver.process (512, input);

    // The list keeps the earliest events and drops the later ones: entry 31 is note 66, and notes
    // 67 to 74 are found only in the history.
    EXPECT_EQ (engine.input.getCurrentStepInput().count, StepInput::maxEvents);
    EXPECT_EQ (engine.input.getCurrentStepInput().events[31].note, 35 + 31);
    EXPECT_EQ (inputHistory().size(), 40u);
}

// A melodic input voice accepts every note here and stores lane -1. A drum voice stores the lane
// and skips notes without a drum class, so 21 is left out and 49 is kept.
TEST_F (BlockProcessingTest, TheModelDecidesHowInputNotesAreClassified)
{
    processor.currentModel = std::make_unique<Model>();
    processor.currentModel->info.inputVoice = melodyVoice;
    playFrom (0);
    driver.process (512, { on (0, 20), on (10, 60) });
    auto notes = inputHistory();
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].lane, -1);
    EXPECT_EQ (notes[1].lane, -1);

    processor.currentModel->info.inputVoice = drumsVoice;
    driver.process (512, { on (0, 21), on (10, 49) });
    notes = inputHistory();
    ASSERT_EQ (notes.size(), 3u);
    EXPECT_EQ (notes[2].note, 49);
    EXPECT_EQ (notes[2].lane, 5);

    // While the message thread holds the model lock the block has no model: drums again.
    processor.currentModel->info.inputVoice = melodyVoice;
    std::atomic<bool> held { false }, release { false };
    // The lock has to be held by another thread, because a JUCE critical section can be entered
    // again by the thread that owns it, and the block would then still get the model.
    std::thread swapper (
        [&]
        {
            const juce::ScopedLock lock (processor.modelLock);
            held = true;
            while (! release)
                std::this_thread::yield();
        });
    // The block may only run once the lock is really held; otherwise it could still find the
    // melodic model.
    while (! held)
        std::this_thread::yield();
    // The other thread lets go only after this call returns, so a block that waited for the lock
    // would hang here. With the model in use both notes would be stored with lane -1; as drums, 22
    // is left out and 46 gets lane 3.
    driver.process (512, { on (0, 22), on (10, 46) });
    release = true;
    swapper.join();

    notes = inputHistory();
    ASSERT_EQ (notes.size(), 4u);
    EXPECT_EQ (notes[3].note, 46);
    EXPECT_EQ (notes[3].lane, 3);
}

TEST_F (BlockProcessingTest, LearnChannelNotesAreForTheScaleLearnerOnly)
{
    // Both settings matter: learn mode must be on and the learn channel must be 2. Channel 2 notes
    // then reach neither the step list nor the history, and their note-offs are left out as well.
    setPlain (ParameterIds::scalemode, (float) ScaleMode::learn);
    setPlain (ParameterIds::learnchannel, 2.0f);
    playIntoStepZero();
    driver.process (512, { on (0, 36, 100, 2), on (10, 38, 100, 1), off (20, 36, 0, 2) });

    ASSERT_EQ (engine.input.getCurrentStepInput().count, 1);
    EXPECT_EQ (engine.input.getCurrentStepInput().events[0].note, 38);
    const auto notes = inputHistory();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].note, 38);
}

TEST_F (BlockProcessingTest, ALearnModeChangeOrLeavingLearnDropsTheAnchorNote)
{
    // The anchor is planted after the parameter is set and before the first block, so this block
    // shows that learning with an unchanged learnmode keeps it.
    setPlain (ParameterIds::scalemode, (float) ScaleMode::learn);
    engine.learnAnchorNote = 60;
    driver.process (512);
    EXPECT_EQ (engine.learnAnchorNote, 60); // unchanged mode, still learning

    // A changed learnmode is remembered in lastLearnMode, and the anchor goes back to -1, which
    // means none.
    setPlain (ParameterIds::learnmode, (float) LearnMode::edit);
    driver.process (512);
    EXPECT_EQ (engine.lastLearnMode, 1);
    EXPECT_EQ (engine.learnAnchorNote, -1);

    // Plants a new anchor, so that the second drop can come only from leaving learn and not from
    // the change of learnmode above.
    engine.learnAnchorNote = 62;
    setPlain (ParameterIds::scalemode, (float) ScaleMode::select);
    driver.process (512);
    EXPECT_EQ (engine.learnAnchorNote, -1);
}

// Only value 1 counts, on whichever channel, and only while playing. The first row is also the
// block that starts the transport, so a control change in that block already counts as playing,
// unlike a newGrooveRequested flag raised before it.
TEST_F (BlockProcessingTest, ControlChange17WithValue1StartsANewGrooveAtTheNextBar)
{
    const struct
    {
        bool playing;
        int value;
        int channel;
        bool expected;
    } cases[] = {
        { true, 1, 1, true },  { true, 1, 16, true },  { true, 2, 1, false },
        { true, 0, 1, false }, { false, 1, 1, false },
    };
    for (const auto& c : cases)
    {
        // All rows share one engine. Taking the request clears what the previous row left pending,
        // or a row that expects false would see the true of an earlier one.
        engine.histories.takeNewGrooveAtNextBar();
        driver.setPlaying (c.playing);
        driver.process (512, { cc (5, 17, c.value, c.channel) });
        EXPECT_EQ (engine.histories.isNewGrooveAtNextBarPending(), c.expected)
            << c.playing << " " << c.value << " " << c.channel;
        // Not a note: never in the step lists.
        EXPECT_EQ (engine.input.getCurrentStepInput().count + engine.input.getNextStepInput().count, 0);
    }
}

TEST_F (BlockProcessingTest, NewGrooveRequestsWaitForTheBarOnlyWhilePlaying)
{
    // Stopped: taken at once, nothing left pending.
    processor.newGrooveRequested = true;
    driver.process (512);
    EXPECT_FALSE (processor.newGrooveRequested.load());
    EXPECT_FALSE (engine.histories.isNewGrooveAtNextBarPending());

    // The first playing block still counts as stopped for the request: the transport starts after it.
    playFrom (0);
    processor.newGrooveRequested = true;
    driver.process (512);
    EXPECT_FALSE (engine.histories.isNewGrooveAtNextBarPending());

    // The transport was already playing when this block began, so the request moves from the
    // processor's flag to the pending state and stays there until a bar line.
    processor.newGrooveRequested = true;
    driver.process (512);
    EXPECT_FALSE (processor.newGrooveRequested.load());
    EXPECT_TRUE (engine.histories.isNewGrooveAtNextBarPending());

    // A request pending at the stop is carried out in the stopping block.
    driver.setPlaying (false);
    driver.process (512);
    EXPECT_FALSE (engine.histories.isNewGrooveAtNextBarPending());

    // Here the request arrives together with the stop instead of one block earlier. It must not
    // stay pending, as no bar line follows once the transport has stopped.
    playFrom (0);
    driver.process (512);
    processor.newGrooveRequested = true;
    driver.setPlaying (false);
    driver.process (512);
    EXPECT_FALSE (processor.newGrooveRequested.load());
    EXPECT_FALSE (engine.histories.isNewGrooveAtNextBarPending());
}

TEST_F (BlockProcessingTest, ControlChange89TakesEffectInTheFollowingBlock)
{
    // The transport must already be running, since a request taken in the starting block is
    // carried out at once and would never show as pending.
    playFrom (0);
    driver.process (512);
    // The request is raised by the control-change pass, after this block has taken its requests.
    driver.process (512, { cc (0, 89, 127) });
    EXPECT_TRUE (processor.newGrooveRequested.load());
    EXPECT_FALSE (engine.histories.isNewGrooveAtNextBarPending());

    // This block takes the flag before its own control changes, so a request raised by controller
    // 89 becomes pending one block late.
    driver.process (512);
    EXPECT_FALSE (processor.newGrooveRequested.load());
    EXPECT_TRUE (engine.histories.isNewGrooveAtNextBarPending());
}

TEST_F (BlockProcessingTest, QueuedEventsLeaveInTheBlockTheyFallDueIn)
{
    for (const bool doublePrecision : { false, true })
    {
        driver.doublePrecision = doublePrecision;
        // The second round needs a stopped block first, so that playFrom (0) is again a start that
        // resets the performance and not just a jump in time.
        driver.setPlaying (false);
        driver.process (512);
        playFrom (0);
        driver.process (512);

        // A 16th note at the block that starts at 512.
        juce::MidiBuffer direct;
        // The undelayed note-on does not go through the queue, and the direct buffer is never
        // given to the driver. The run can therefore show only the queued note-off, 5995 samples
        // in, which is 5 samples short of a whole step.
        engine.scheduleNote (1, 60, 100, driver.playHead.getPosition(), direct, 0, 16, 1, 48000.0, 0.0);
        // The run starts at 512, so the note-off due at 512 + 5995 lies in its twelfth block.
        const auto events = driver.run (6144, 512, { { 0, juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90) } });
        ASSERT_EQ (events.size(), 1u) << "precision " << doublePrecision; // input never passes through
        EXPECT_EQ (events[0].time, 5995);
        EXPECT_TRUE (events[0].message.isNoteOff());
        EXPECT_EQ (events[0].message.getNoteNumber(), 60);
    }
}

TEST_F (BlockProcessingTest, StoppingFlushesNoteOffsAndClosesHeldInputNotes)
{
    playFrom (0);
    driver.process (512, { on (100, 36), on (200, 38), off (300, 38) });
    juce::MidiBuffer stepOut;
    // The position is given as sample offset, step and step in bar. No model is passed, so the
    // call only moves the engine to step 3, and that decides where held input notes are cut off at
    // the stop.
    engine.processStep (nullptr, {}, stepOut, { 0, 3, 3 }, 48000.0); // step 3 begins

    // A delayed note-on still queued, with its note-off.
    juce::MidiBuffer direct;
    engine.scheduleNote (10, 42, 100, driver.playHead.getPosition(), direct, 0, 32, 1, 48000.0, 2.0);
    ASSERT_EQ (engine.getNumQueuedEvents(), 2);

    driver.setPlaying (false);
    const auto out = driver.process (512);
    // The queued note-on is dropped, since sounding it after the stop would be wrong, while its
    // note-off is sent at sample 0 and not at its due time.
    ASSERT_EQ (out.size(), 1u) << out;
    EXPECT_EQ (out[0].sample, 0);
    EXPECT_TRUE (out[0].message.isNoteOff());
    EXPECT_EQ (out[0].message.getChannel(), 10);
    EXPECT_EQ (engine.getNumQueuedEvents(), 0);

    const auto notes = inputHistory();
    ASSERT_EQ (notes.size(), 2u);
    // Step 3 ends at position 4.0 and the note began at 100 / 6000, so the length is the
    // difference between the two.
    EXPECT_NEAR (notes[0].length, 4.0 - 100.0 / 6000.0, 1e-12); // held: until the end of step 3
    EXPECT_NEAR (notes[1].length, 100.0 / 6000.0, 1e-12);       // already closed: unchanged
    for (int note = 0; note < InputTracker::numNotes; ++note)
        EXPECT_EQ (engine.input.getOpenNoteId (note), 0u);
}

// Each piece of state is first given a value that differs from its reset value, then one playing
// block is run. State added to the engine needs a trace here as well as a check below, otherwise a
// missing reset goes unnoticed.
TEST_F (BlockProcessingTest, PlaybackStartResetsThePerformance)
{
    // Leave traces of an earlier performance everywhere the reset reaches.
    juce::MidiBuffer stepOut;
    engine.processStep (nullptr, {}, stepOut, { 0, 77, 13 }, 48000.0); // step 77 begins
    // Six calls take the counter from -1 to 5.
    for (int bar = 0; bar <= 5; ++bar)
        engine.countBarLine();
    ASSERT_EQ (engine.getBarCounter(), 5);
    engine.histories.followModelGeneration (4, true);
    engine.histories.closeStep (7u, 0); // the start token is no longer pending
    // Heard: 55, then 60 held down (an interval of 5), and 61 for the next step.
    engine.input.addToNextStep ({ true, 55, 100 });
    engine.input.addToNextStep ({ false, 55, 0 });
    engine.input.beginStep();
    engine.input.encodeMelodicStep (0);
    engine.input.addToNextStep ({ true, 60, 100 });
    engine.input.beginStep();
    engine.input.encodeMelodicStep (0);
    engine.input.addToNextStep ({ true, 61, 100 });
    engine.histories.replaceModelHistory (std::vector<std::uint32_t> (10, 7u));
    engine.histories.replaceKitHistory (std::vector<std::uint32_t> (10, 7u));
    engine.histories.setPendingKitToken (9);
    // Step 4 is closed before the bar turns over and step 3 after it, so both the previous and the
    // current bar hold something that the checks on previous (4) and current (3) can find cleared.
    engine.barSignature.closeStep (4, true, 6, -1);
    engine.barSignature.turnBarOver (false);
    engine.barSignature.closeStep (3, true, 5, -1);
    // These assertions confirm that the traces exist. Without them the checks after the reset
    // could pass on state that was never set.
    ASSERT_TRUE (engine.barSignature.restartsKitPhraseAt (3));
    ASSERT_NE (engine.barSignature.hash(), BarSignature::hashBasis);
    ASSERT_EQ (engine.input.getStepFirstNote(), 60);
    ASSERT_TRUE (engine.input.getHeldInputNotes().test (60));
    ASSERT_EQ (engine.input.getLastInputInterval(), 5);
    engine.input.setOpenNoteId (60, 17);
    auto& voice = engine.melodicVoice;
    voice.moveReference (48, 2);
    voice.holdUntil (20);
    voice.setChordRoot (3, 1);
    voice.addHeldVoice ({ 60, 1, 40, true });
    voice.addHeldVoice ({ 64, 2, 40, false });
    voice.holdChord (2, 2, 3, 1, 2, 40);
    for (const int note : { 60, 64, 67 })
        voice.addHeldChordNote (note);
    voice.addSoundingNote ({ 3, 40 });
    voice.addSoundingNote ({ 4, 40 });
    processor.pendingTranspose = 3;
    processor.pendingScaleChange = 99;
    engine.recentSteps.record (5, 0x123u, 62);
    // All 16 steps are marked as recorded before the bar is stored.
    for (int s = 0; s < 16; ++s)
        engine.keepBars.markStepRecorded (s);
    engine.keepBars.storeFinishedBar (true, engine.barSignature); // slot id 1, expected to repeat
    ASSERT_EQ (engine.keepBars.predictedSlot(), 0);
    // Adds ids 2 to 64 after id 1, which fills the slot history with 64 entries.
    for (int i = 1; i < 64; ++i)
        engine.keepBars.appendSlotHistory (i + 1);
    // Storing the bar is followed by half a new one, so recordedSteps() has bits that the reset
    // must clear.
    for (int s = 0; s < 8; ++s)
        engine.keepBars.markStepRecorded (s);
    engine.input.addPitchClassEvidence (4, 2.5); // with the evidence of 55 and 60 heard above
    processor.generatedNotes.addNote ({ 1.0, 1.0, 60, 100, 1, -1 });
    processor.inputNotes.addNote ({ 1.0, 1.0, 60, 100, 1, -1 });
    processor.generatedNotes.lastPosition = 9.0;
    // Taken before the start, because the reset must raise the version and not set it back; a
    // reader that compares versions can then tell that the notes have changed.
    const int generatedVersion = processor.generatedNotes.version.load();
    juce::MidiBuffer direct;
    engine.scheduleNote (1, 60, 100, {}, direct, 0, 16, 4, 48000.0, 1.0);

    // A first block that ends before the next step boundary (96000), so the step driver does not run
    // and what is seen is the reset alone.
    playFrom (95000);
    const auto out = driver.process (512);
    EXPECT_TRUE (out.empty()) << out; // queued events were dropped, not sent

    EXPECT_EQ (engine.getNumQueuedEvents(), 0);
    EXPECT_EQ (engine.getBarCounter(), -1); // reset; no bar line in this block
    EXPECT_EQ (engine.getStepIndex(), 0);
    EXPECT_FALSE (engine.isStepActive());
    EXPECT_TRUE (engine.histories.isStartTokenPending());
    EXPECT_EQ (engine.input.getCurrentStepInput().count, 0);
    EXPECT_EQ (engine.input.getNextStepInput().count, 0);
    EXPECT_TRUE (engine.histories.modelHistory().empty());
    EXPECT_TRUE (engine.histories.kitHistory().empty());
    // The reset empties the history but must leave room for 64 tokens, so that adding them during
    // playback does not have to allocate.
    EXPECT_GE (engine.histories.modelHistory().capacity(), 64u);
    EXPECT_EQ (engine.histories.pendingKitToken(), 0u);
    EXPECT_EQ (engine.barSignature.current (3), 0);
    EXPECT_EQ (engine.barSignature.previous (4), 0);
    EXPECT_FALSE (engine.barSignature.started());
    EXPECT_EQ (engine.input.getStepFirstNote(), -1);
    EXPECT_FALSE (engine.barSignature.previousValid());
    EXPECT_FALSE (engine.barSignature.kitRestartedThisBar());
    EXPECT_EQ (engine.barSignature.hash(), BarSignature::hashBasis);
    EXPECT_EQ (engine.barSignature.lastBarCode(), 0);
    EXPECT_EQ (engine.histories.modelGeneration(), -1);
    EXPECT_TRUE (engine.input.getHeldInputNotes().none());
    EXPECT_EQ (engine.input.getLastInputNote(), -1);
    EXPECT_EQ (engine.input.getLastInputInterval(), 0);
    EXPECT_EQ (engine.input.getOpenNoteId (60), 0u);
    EXPECT_EQ (engine.melodicVoice.getReferenceNote(), -1);
    // The lowest possible value and not 0: step numbers are negative during a count-in, and no
    // step lies before this one.
    EXPECT_EQ (engine.melodicVoice.getHoldUntilStep(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ (engine.melodicVoice.getReferenceDegreeShift(), 0);
    EXPECT_EQ (engine.melodicVoice.getChordRootDegree(), -1);
    EXPECT_EQ (engine.melodicVoice.getChordRootBar(), -1);
    EXPECT_EQ (engine.melodicVoice.getHeldVoiceCount(), 0);
    EXPECT_EQ (engine.melodicVoice.getHeldChordRootDegree(), -1);
    EXPECT_EQ (engine.melodicVoice.getHeldChordBaseNote(), -1);
    EXPECT_EQ (engine.melodicVoice.getHeldChordBar(), -1);
    EXPECT_EQ (engine.melodicVoice.getHeldChordVoices(), 0);
    EXPECT_EQ (engine.melodicVoice.getHeldChordUntilStep(), 0);
    EXPECT_EQ (engine.melodicVoice.getHeldChordNoteCount(), 0);
    EXPECT_EQ (engine.melodicVoice.getHeldChordInversion(), -1);
    EXPECT_EQ (engine.melodicVoice.getSoundingNoteCount(), 0);
    EXPECT_EQ (processor.pendingTranspose.load(), 0);
    EXPECT_EQ (processor.pendingScaleChange.load(), -1);
    for (const auto& r : engine.recentSteps)
    {
        EXPECT_EQ (r.step, -1);
        EXPECT_EQ (r.token, 0u);
        EXPECT_EQ (r.note, -1);
    }
    EXPECT_EQ (engine.keepBars.recordedSteps(), 0u);
    EXPECT_EQ (engine.keepBars.predictedSlot(), -1);
    // A full slot history keeps its newest half, then a separator.
    ASSERT_EQ (engine.keepBars.slotHistorySize(), 33);
    EXPECT_EQ (engine.keepBars.slotHistoryEntry (0), 33);
    EXPECT_EQ (engine.keepBars.slotHistoryEntry (31), 64);
    EXPECT_EQ (engine.keepBars.slotHistoryEntry (32), -1);
    for (int pitchClass = 0; pitchClass < 12; ++pitchClass)
        EXPECT_EQ (engine.input.getPitchClassWeights()[pitchClass], 0.0) << pitchClass;
    EXPECT_TRUE (processor.generatedNotes.getNotesInRange (-1.0e9, 1.0e9).empty());
    EXPECT_TRUE (inputHistory().empty());
    EXPECT_EQ (processor.generatedNotes.lastPosition.load(), 0.0);
    EXPECT_GT (processor.generatedNotes.version.load(), generatedVersion);

    // A second start appends only a separator (again without a step: the first one selects the kit,
    // which empties the keep-bars memory).
    driver.setPlaying (false);
    driver.process (512);
    playFrom (95000);
    driver.process (512);
    // With 33 entries the history is not full, so nothing is dropped and the separator becomes
    // entry 33.
    EXPECT_EQ (engine.keepBars.slotHistorySize(), 34);
    EXPECT_EQ (engine.keepBars.slotHistoryEntry (33), -1);
}

TEST_F (BlockProcessingTest, BlocksThatScheduleNothingAllocateNothing)
{
    // Steady playing over more than a bar, with notes, control changes and note-offs in the input,
    // in blocks with and without boundaries and bar lines, at both precisions; then stopped blocks.
    // The blocks that start and stop the transport post a change message and are left out.
    for (const bool doublePrecision : { false, true })
    {
        driver.doublePrecision = doublePrecision;
        playFrom (0);
        driver.process (512);

        // The driver keeps the largest count of any block, so it is cleared after the starting
        // block, whose change message may allocate.
        driver.mostBlockAllocations = 0;
        // 36 blocks of 1024 and 214 of 512 samples make 146432 samples, about 24 steps, which
        // passes the bar line at 96000.
        for (int block = 0; block < 250; ++block)
        {
            std::vector<MidiEvent> input;
            // Each note-off closes the note-on of three blocks earlier, because (block + 37) % 40
            // equals (block - 3) % 40 for later blocks: block 3 sends the note-off for 36, which
            // block 0 started. Open notes therefore do not pile up. Building this vector
            // allocates, but between the calls whose allocations are counted.
            if (block % 3 == 0)
                input = { on (10, 36 + block % 40), cc (20, 1, block % 128), off (300, 36 + (block + 37) % 40) };
            driver.process (block % 7 == 0 ? 1024 : 512, input);
        }
        EXPECT_EQ (driver.mostBlockAllocations, 0) << "playing, precision " << doublePrecision;

        driver.setPlaying (false);
        driver.process (512);
        driver.mostBlockAllocations = 0;
        for (int block = 0; block < 20; ++block)
            driver.process (512, { on (10, 60), cc (20, 7, 100) });
        EXPECT_EQ (driver.mostBlockAllocations, 0) << "stopped, precision " << doublePrecision;
    }
}

TEST (BlockProcessingOddHosts, UnusableRatesTemposAndTimesProcessSafely)
{
    // An unprepared rate of 0, tempos of 0 or NaN and times at the ends of the range: nothing here may
    // crash or overflow; notes are still consumed and nothing passes through. A drum model that offers a
    // hit at every step plays throughout, so what does come out must be generated drums within the block.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Half of the maximum can be negated, and a block length can be added to it, without leaving
    // the 64-bit range.
    const juce::int64 farTime = std::numeric_limits<juce::int64>::max() / 2;
    for (const double rate : { 0.0, 48000.0 })
    {
        OlvantoAudioProcessor processor (std::vector<ModelInfo> {});
        EngineInspector engine { processor.engine };
        {
            olvanto::modelwriter::Node root;
            // One child for each of the 16 step positions in a bar, each with the same single
            // continuation, so the model has something to play wherever a step falls.
            for (std::uint32_t s = 0; s < 16; ++s)
                root.child (Model::firstPositionToken + s).add (0x101, 1.0f);
            // The model is replaced under the lock that the block needs to use it, and the braces
            // release the lock before the driver is created.
            const juce::ScopedLock lock (processor.modelLock);
            processor.currentModel = olvanto::test::loadBytes (olvanto::modelwriter::writeVersion1 (root));
            processor.currentModel->info.outputVoice = drumsVoice;
        }
        BlockDriver driver { processor, rate, 512 };
        driver.setPlaying (true);
        int noteOns = 0;
        for (const double bpm : { 0.0, nan, 120.0 })
        {
            for (const juce::int64 time : { juce::int64 { 0 }, farTime, -farTime, juce::int64 { 777 } })
            {
                driver.playHead.bpm = bpm;
                driver.playHead.timeInSamples = time;
                // Note 40 gets no note-off, so it is still open when the transport stops and the
                // loop over open note ids below has something to verify. Input is on channel 1, so
                // an event on channel 10 cannot be input passed through.
                for (const auto& e : driver.process (512, { on (0, 36), off (100, 36), on (200, 40) }))
                {
                    EXPECT_TRUE (e.message.isNoteOnOrOff()) << "rate " << rate << " bpm " << bpm;
                    EXPECT_EQ (e.message.getChannel(), 10) << "only generated drums leave";
                    EXPECT_TRUE (e.sample >= 0 && e.sample < 512);
                    noteOns += e.message.isNoteOn() ? 1 : 0;
                }
            }
        }
        driver.setPlaying (false);
        // The stopping block may end generated notes but must not start one.
        for (const auto& e : driver.process (512))
            EXPECT_TRUE (e.message.isNoteOff());
        for (int note = 0; note < InputTracker::numNotes; ++note)
            EXPECT_EQ (engine.input.getOpenNoteId (note), 0u);
        // At rate 0 only the absence of bad output is checked. At 48000 Hz the blocks at 120 BPM
        // have usable settings, so at least one hit must have been generated; otherwise the checks
        // on the output would have had nothing to look at.
        if (rate > 0.0)
        {
            EXPECT_GT (noteOns, 0) << "the model played at the usable settings";
        }
    }
}
