/*
 * Checks how the processor's scale, a root plus a mask of pitch classes, is chosen, learnt,
 * detected and carried into remembered notes. Parameters, setScale and notes heard in a block can
 * change it; changes made outside the parameters reach them when messages are pumped. A change
 * that can be carried over waits in pendingScaleChange (-1 when empty) or pendingTranspose (0 when
 * empty) until an engine step moves the reference note, recent notes and kept bars. So tests pump
 * before reading written-back parameters and run a step before reading moved notes.
 */
#include "processor/shell/OlvantoAudioProcessor.h"
#include "processor/parameters/ParameterIds.h"
#include "processor/parameters/ParameterText.h"
#include "processor/scales/Scales.h"

#include "support/BlockDriver.h"
#include "support/MessagePump.h"
#include "support/ModelFixtures.h"
#include "support/EngineInspector.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <utility>
#include <vector>

using namespace olvanto;
using test::BlockDriver;
using test::MidiEvent;

namespace
{
// Masks hold one bit per pitch class with C in bit 0, whatever the root is: 2741 is bits 0, 2, 4,
// 5, 7, 9 and 11. C major and A minor share that mask and differ in the root alone.
constexpr int cMajor = 2741;
constexpr int cMinor = 1453;
constexpr int cHarmonicMinor = 2477;
constexpr int aMinor = 2741;     // the pitch classes of C major
constexpr int cPentatonic = 661; // C D E G A
// These are rows of scaleTable and also values of the "scale" parameter. The masks in the table
// are written for a root of C, and rotateMask moves them to another root.
constexpr int ionianIndex = 21;
constexpr int aeolianIndex = 1;
constexpr int dorianSharp4Index = 8;
constexpr int romanianMinorIndex = 36;
constexpr int learnChannel = 16; // the default of "learnchannel"

// A step is a sixteenth note: 48000 x 60 / 120 / 4 = 6000 samples, so a bar of 16 steps lasts
// 96000.
constexpr int samplesPerStep = 6000; // 120 BPM at 48 kHz
constexpr juce::int64 samplesPerBar = 16 * samplesPerStep;

// Packs the old root into bits 0 to 3, the old mask into 4 to 15, the new root into 16 to 19 and
// the new mask into 20 to 31. The casts come before the shifts because 2741 << 20 is 2874146816,
// more than a 32-bit int holds. In 64 bits a packed change is never negative, which leaves -1 free
// to mean that nothing is queued.
std::int64_t packedChange (int oldRoot, int oldMask, int newRoot, int newMask)
{
    return (std::int64_t) oldRoot | (std::int64_t) oldMask << 4 | (std::int64_t) newRoot << 16
           | (std::int64_t) newMask << 20;
}

juce::MidiMessage noteOn (int note, int channel = learnChannel, int velocity = 100)
{
    return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
}

juce::MidiMessage noteOff (int note, int channel = learnChannel)
{
    return juce::MidiMessage::noteOff (channel, note);
}

/** A processor on the message thread of the test, with its scale set by the test. */
class ScaleTrackingTest : public ::testing::Test
{
protected:
    OlvantoAudioProcessor processor;
    // Built from processor.engine, so it has to be declared after processor.
    EngineInspector engine { processor.engine };

    void set (const char* id, float plain) { processor.setParameterPlainValue (id, plain); }

    int choice (const char* id) { return intValue (processor.parameters.getParameter (id)); }

    // These three read the processor's own state and show a change at once, while choice() shows a
    // parameter, which can lag behind until messages are pumped.
    int root() const { return processor.currentScaleRoot.load(); }
    int mask() const { return processor.currentScaleMask.load(); }
    int counter() const { return processor.scaleChangeCounter.load(); }

    /** Sets the scale and lets the parameters follow, leaving nothing queued. */
    void startFrom (int r, int m)
    {
        // The queues are emptied last, after the write-back has run, so that nothing queued on the
        // way reaches the test.
        processor.setScale (r, m);
        pumpMessages();
        processor.pendingScaleChange.exchange (-1);
        processor.pendingTranspose.exchange (0);
    }

    /** Feeds note messages to the learner as block processing does. */
    void learn (std::initializer_list<juce::MidiMessage> messages)
    {
        for (const auto& m : messages)
            engine.learnScaleFromNote (m);
    }
};

//==============================================================================
TEST_F (ScaleTrackingTest, SetScaleKeepsTheRootInTheMaskAndIgnoresTheScaleItAlreadyHas)
{
    // The root wraps to 14 - 12 = 2, and its bit is added to the empty mask: 1 << 2 = 4.
    processor.setScale (14, 0);
    EXPECT_EQ (root(), 2);
    EXPECT_EQ (mask(), 4) << "the root's bit alone";
    EXPECT_EQ (counter(), 1);
    EXPECT_TRUE (processor.scaleChangedFlag.load());

    processor.setScale (2, 4);
    // -10 wraps to 2 as well, so a negative root names the scale already in force.
    processor.setScale (-10, 4);
    EXPECT_EQ (counter(), 1) << "the same scale again changes nothing";

    // -1 has every bit set; cut to twelve bits it is the chromatic mask.
    processor.setScale (0, -1);
    EXPECT_EQ (mask(), chromaticMask) << "bits above the twelve pitch classes are dropped";
    EXPECT_EQ (processor.pendingScaleChange.load(), -1) << "nothing is carried to or from chromatic";
    EXPECT_EQ (processor.pendingTranspose.load(), 0);
}

TEST_F (ScaleTrackingTest, ARootChoiceMovesTheScaleAndQueuesTheShorterTransposition)
{
    const struct
    {
        int newRoot;
        // The ways up and down add up to 12 and the shorter one is queued: root 7 is 5 down rather
        // than 7 up. Root 6 is equally far both ways and goes up, which makes 6 the largest step
        // up and 5 the largest step down.
        int transpose;
    } cases[] = { { 7, -5 }, { 5, 5 }, { 6, 6 }, { 11, -1 }, { 1, 1 } };
    for (const auto& c : cases)
    {
        startFrom (0, cMajor);
        ASSERT_EQ (choice (ParameterIds::scale), ionianIndex);
        const int before = counter();

        set (ParameterIds::scaleroot, (float) c.newRoot);
        EXPECT_EQ (root(), c.newRoot);
        EXPECT_EQ (mask(), rotateMask (cMajor, c.newRoot)) << "the same scale on the new root";
        EXPECT_EQ (processor.pendingTranspose.load(), c.transpose) << c.newRoot;
        // A new root moves notes by a fixed interval, so no mapping by degree may be queued beside
        // it, or the notes would move twice.
        EXPECT_EQ (processor.pendingScaleChange.load(), -1);
        EXPECT_EQ (counter(), before + 1);

        // Brings both the parameter and the scale back to C. The transposition this queues is
        // thrown away by the next startFrom.
        set (ParameterIds::scaleroot, 0.0f);
    }
}

TEST_F (ScaleTrackingTest, AScaleChoiceQueuesADegreeChangeButNeverToOrFromChromatic)
{
    startFrom (0, cMajor);
    set (ParameterIds::scale, (float) aeolianIndex);
    EXPECT_EQ (mask(), cMinor);
    // Both scales have seven tones, so each degree of the old one has a partner in the new one,
    // and the change is queued with both scales in it.
    EXPECT_EQ (processor.pendingScaleChange.load(), packedChange (0, cMajor, 0, cMinor));

    // No step runs in this test, so the queue is emptied by hand; a change left waiting would hide
    // whether the next choices queue anything.
    processor.pendingScaleChange.exchange (-1);
    set (ParameterIds::scale, 0.0f); // Chromatic
    EXPECT_EQ (mask(), chromaticMask);
    set (ParameterIds::scale, (float) ionianIndex);
    EXPECT_EQ (mask(), cMajor);
    EXPECT_EQ (processor.pendingScaleChange.load(), -1);
    EXPECT_EQ (processor.pendingTranspose.load(), 0);

    // The counter is read after the return to C major, so it would show even a change that ended
    // on the same mask.
    const int before = counter();
    set (ParameterIds::scale, (float) customScaleIndex);
    EXPECT_EQ (mask(), cMajor) << "\"Custom\" names a scale, it does not choose one";
    EXPECT_EQ (counter(), before);
}

TEST_F (ScaleTrackingTest, AScaleChoiceThatNamesTheMaskInForceIsNoChange)
{
    startFrom (0, cMajor);
    // Rows 8 and 36 hold the same mask, so moving the choice from one to the other changes the
    // parameter but not the scale.
    set (ParameterIds::scale, (float) dorianSharp4Index);
    const int before = counter();
    set (ParameterIds::scale, (float) romanianMinorIndex); // the same pitch classes
    EXPECT_EQ (mask(), rotateMask (scaleTable[romanianMinorIndex].mask, 0));
    EXPECT_EQ (counter(), before);

    // 2507 is C, C#, D#, F#, G, G# and B. Reaching it shows that the last row can be chosen.
    set (ParameterIds::scale, 37.0f); // the last row of the table: Todi Raga
    EXPECT_EQ (mask(), 2507);
    EXPECT_EQ (counter(), before + 1);
}

TEST_F (ScaleTrackingTest, ChangesBeforeTheNextStepMapFromTheFirstScaleToTheLast)
{
    // The second change finds the first still waiting, keeps its old scale and replaces its new
    // one. Remembered notes are still in C major, so a mapping from C minor would start from the
    // wrong scale.
    engine.queueScaleChange (0, cMajor, 0, cMinor);
    engine.queueScaleChange (0, cMinor, 0, cHarmonicMinor);
    EXPECT_EQ (processor.pendingScaleChange.load(), packedChange (0, cMajor, 0, cHarmonicMinor));

    processor.pendingScaleChange.exchange (-1);
    // Seven tones have no one-to-one mapping onto five. C major to A minor keeps all seven
    // classes, so no note would have to move.
    engine.queueScaleChange (0, cMajor, 0, cPentatonic);
    engine.queueScaleChange (0, cMajor, 9, aMinor);
    EXPECT_EQ (processor.pendingScaleChange.load(), -1) << "other tone counts, or the same pitch classes";
    EXPECT_EQ (processor.pendingTranspose.load(), 0);
}

//==============================================================================
TEST_F (ScaleTrackingTest, DetectionNeedsThreeClassesAndEnoughWeightAndKeepsANearlyAsGoodScale)
{
    // Builds the twelve weights from the classes that matter; classes not named stay at 0, as if
    // never played.
    auto weightsOn = [] (std::initializer_list<std::pair<int, double>> classes)
    {
        std::array<double, 12> w {};
        for (const auto& [pc, weight] : classes)
            w[(size_t) pc] = weight;
        return w;
    };
    // Three classes with a total of 10 pass both conditions. The next two sets fail one each:
    // twoClasses has a total of 20 but only two classes, faint has three classes but a total of 7,
    // under the 8 that is needed.
    const auto triad = weightsOn ({ { 0, 4 }, { 4, 3 }, { 7, 3 } });
    const auto twoClasses = weightsOn ({ { 0, 10 }, { 7, 10 } });
    const auto faint = weightsOn ({ { 0, 3 }, { 4, 2 }, { 7, 2 } });
    const auto major = weightsOn ({ { 0, 8 }, { 2, 2 }, { 4, 3 }, { 5, 2 }, { 7, 3 }, { 9, 2 }, { 11, 2 } });
    // C major and A minor hold the same classes, so only the root's bonus of 0.3 x its weight
    // separates them. Here C gets 1.2 and A 0.75, a lead of 0.45 that does not displace A minor.
    // In the set named major C gets 2.4 and A 0.6, and the lead of 1.8 does.
    const auto leaning = weightsOn ({ { 0, 4 }, { 2, 2 }, { 4, 3 }, { 5, 2 }, { 7, 3 }, { 9, 2.5 }, { 11, 2 } });
    const auto minor = weightsOn ({ { 9, 8 }, { 11, 2 }, { 0, 3 }, { 2, 2 }, { 4, 3 }, { 5, 2 }, { 7, 2 } });
    // The total of 8.01 is enough, so it is the count of classes that must turn this one down.
    const auto thirdClassSilent = weightsOn ({ { 0, 5 }, { 4, 3 }, { 7, 0.01 } });
    const auto justEnough = weightsOn ({ { 0, 4 }, { 4, 2 }, { 7, 2 } });
    // Every mode of C major scores alike: the first root tried, C, wins.
    const auto evenMajor = weightsOn ({ { 0, 2 }, { 2, 2 }, { 4, 2 }, { 5, 2 }, { 7, 2 }, { 9, 2 }, { 11, 2 } });
    // Total 20, so the margin is 1: C major scores 21.8, C major with an unplayed G# one less, with an
    // unplayed C# too two less.
    const auto todi = weightsOn ({ { 0, 4 }, { 1, 2 }, { 3, 2 }, { 6, 2 }, { 7, 2 }, { 8, 2 }, { 11, 2 } });
    const auto marginOfOne = weightsOn ({ { 0, 6 }, { 2, 2 }, { 4, 3 }, { 5, 2 }, { 7, 3 }, { 9, 2 }, { 11, 2 } });

    const struct
    {
        const char* what;
        std::array<double, 12> weights;
        // The scale in force has an advantage: another one must beat it by more than the margin,
        // so a lead that equals the margin keeps it.
        int currentRoot, currentMask;
        bool found;
        // A root of -1 leaves the answer unchecked, because several scales contain C, E and G and
        // the case only asks that one is found. Where found is false, both values are ignored.
        int root, mask;
    } cases[] = {
        { "a C triad against chromatic", triad, 0, chromaticMask, true, -1, -1 },
        { "two classes", twoClasses, 0, chromaticMask, false, 0, 0 },
        { "too little weight", faint, 0, chromaticMask, false, 0, 0 },
        { "a played major scale", major, 0, chromaticMask, true, 0, cMajor },
        { "a played minor scale", minor, 0, chromaticMask, true, 9, aMinor },
        { "the scale already in force", major, 0, cMajor, false, 0, 0 },
        { "C leads only a little", leaning, 0, chromaticMask, true, 0, cMajor },
        { "A minor is nearly as good as C major", leaning, 9, aMinor, false, 0, 0 },
        { "A minor is clearly worse than C major", major, 9, aMinor, true, 0, cMajor },
        { "a scale clearly worse", minor, 0, cMinor, true, 9, aMinor },
        { "a third class of 0.01 is not played", thirdClassSilent, 0, chromaticMask, false, 0, 0 },
        { "a total of exactly 8 is enough", justEnough, 0, chromaticMask, true, -1, -1 },
        { "equal scores keep the first root and row", evenMajor, 0, chromaticMask, true, 0, cMajor },
        { "the last row, Todi Raga, is tried too", todi, 0, chromaticMask, true, 0, 2507 },
        { "worse by exactly the margin is kept", marginOfOne, 0, cMajor | 1 << 8, false, 0, 0 },
        { "worse by more than the margin", marginOfOne, 0, cMajor | 1 << 8 | 1 << 1, true, 0, cMajor },
    };
    for (const auto& c : cases)
    {
        // Starting from -1, which is no root and no mask, makes an answer that was never filled in
        // fail the comparison.
        int r = -1, m = -1;
        EXPECT_EQ (engine.detectScale (c.weights.data(), c.currentRoot, c.currentMask, r, m), c.found) << c.what;
        if (c.found && c.root >= 0)
        {
            EXPECT_EQ (r, c.root) << c.what;
            EXPECT_EQ (m, c.mask) << c.what;
        }
    }
}

TEST_F (ScaleTrackingTest, ScoresRewardNotesInTheScaleAndTheRootAndPunishTheRest)
{
    // The score is the weight in the scale, minus twice the weight outside it, minus 0.05 x total
    // for each empty tone, plus the root's bonus. The first case gives 6 - 2 - 1.75 + 1.2 = 3.45.
    std::array<double, 12> w {};
    w[0] = 4;
    w[1] = 1;
    w[4] = 2;
    // in 6, out 1, empty 5 of C major's tones, total 7; the root adds 0.3 x 4.
    EXPECT_NEAR (engine.scoreScale (w.data(), 0, cMajor), 6 - 2 - 0.05 * 7 * 5 + 1.2, 1e-9);

    // A tone of the scale with a weight of 0.01 still counts as empty.
    w[2] = 0.01;
    // The 0.01 is added to the weight inside and to the total, but D remains one of the five empty
    // tones: 6.01 - 2 - 1.7525 + 1.2 = 3.4575.
    EXPECT_NEAR (engine.scoreScale (w.data(), 0, cMajor), 6.01 - 2 - 0.05 * 7.01 * 5 + 1.2, 1e-9);
}

//==============================================================================
/** Plays bars through the processor as a host does, with a model whose input voice is melodic. */
class ScaleModeBlocksTest : public ScaleTrackingTest
{
protected:
    BlockDriver driver { processor };

    void SetUp() override
    {
        // The first argument of startOnlyModel is the input voice. It has to be a melodic one
        // here, because Auto does not listen to drum input.
        const juce::ScopedLock lock (processor.modelLock);
        processor.currentModel = test::startOnlyModel (melodyVoice, melodyVoice);
    }

    /** Notes on channel 16 on steps of bar 0, each released within its step, and C held through the bar. */
    std::vector<BlockDriver::TimedEvent> cMajorBar()
    {
        // C is never released, so in Learn mode it stays the anchor and learning is still going on
        // when the bar has ended.
        std::vector<BlockDriver::TimedEvent> events;
        events.push_back ({ 10, noteOn (60) });
        const int notes[] = { 62, 64, 65, 67, 69, 71 };
        for (int i = 0; i < 6; ++i)
        {
            // The six notes fall on steps 2, 4, 6, 8, 10 and 12, and each is released 1000 samples
            // later, well inside its step of 6000.
            const juce::int64 at = (2 * i + 2) * samplesPerStep + 100;
            events.push_back ({ at, noteOn (notes[i]) });
            events.push_back ({ at + 1000, noteOff (notes[i]) });
        }
        return events;
    }

    /** Plays bar 0 and the first step of bar 1, whose bar start runs the detection. */
    void playIntoBarOne (const std::vector<BlockDriver::TimedEvent>& events)
    {
        // The position is set back before the transport starts, so that every run begins on a
        // downbeat. The run ends 1024 samples past the bar line at 96000, which falls 256 samples
        // into a block of 512.
        driver.playHead.timeInSamples = juce::int64 { 0 };
        driver.setPlaying (true);
        driver.run (samplesPerBar + 1024, 512, events);
    }
};

TEST_F (ScaleModeBlocksTest, EachScaleModeOverABarOfCMajor)
{
    const struct
    {
        int scaleMode;
        int root, mask;
        int scaleChoice;
    } cases[] = {
        { ScaleMode::select, 0, chromaticMask, 0 },        // the choice stands
        { ScaleMode::edit, 0, chromaticMask, 0 },          // only the page changes the scale
        { ScaleMode::autoDetect, 0, cMajor, ionianIndex }, // detected at the bar line
        { ScaleMode::learn, 0, cMajor, ionianIndex },      // learnt from the notes played while C is held
    };
    for (const auto& c : cases)
    {
        // The scale, both choices and the mode are set afresh because each case leaves its own
        // behind. The mode comes last, so the resets happen before the new mode is in force.
        startFrom (0, chromaticMask);
        set (ParameterIds::scaleroot, 0.0f);
        set (ParameterIds::scale, 0.0f);
        set (ParameterIds::scalemode, (float) c.scaleMode);
        // The bar holds its C for good, so an anchor could outlive its case; -1 means that no note
        // is held as one.
        engine.learnAnchorNote = -1;
        // The stop has to go through a block for the processor to see it; otherwise the next bar
        // would look like a jump within the same performance.
        driver.setPlaying (false);
        driver.process (512);

        playIntoBarOne (cMajorBar());
        EXPECT_EQ (root(), c.root) << "mode " << c.scaleMode;
        EXPECT_EQ (mask(), c.mask) << "mode " << c.scaleMode;

        // The scale itself was already right above; the two choices follow only when the message
        // thread runs.
        pumpMessages();
        EXPECT_EQ (choice (ParameterIds::scaleroot), c.root) << "mode " << c.scaleMode;
        EXPECT_EQ (choice (ParameterIds::scale), c.scaleChoice) << "mode " << c.scaleMode;
        EXPECT_EQ (choice (ParameterIds::scalemode), c.scaleMode) << "learning goes on while C is held";
    }
}

TEST_F (ScaleModeBlocksTest, AutoDetectsAPlayedMajorOrMinorScaleAtTheBarLine)
{
    const struct
    {
        const char* what;
        // C major and A minor have the same classes, so the mask cannot tell them apart. The
        // weight on the tonic has to: it falls on the downbeat, and in the C cases it is also
        // played twice.
        std::vector<int> notes; // one per even step of bar 0; the first falls on the downbeat
        int root, mask, scaleChoice;
    } cases[] = {
        { "C major", { 60, 62, 64, 65, 67, 69, 71, 60 }, 0, cMajor, ionianIndex },
        { "A minor", { 57, 59, 60, 62, 64, 65, 67, 69 }, 9, aMinor, aeolianIndex },
        { "C minor", { 60, 62, 63, 65, 67, 68, 70, 60 }, 0, cMinor, aeolianIndex },
    };
    set (ParameterIds::scalemode, (float) ScaleMode::autoDetect);
    for (const auto& c : cases)
    {
        startFrom (0, chromaticMask);
        driver.setPlaying (false);
        driver.process (512);

        std::vector<BlockDriver::TimedEvent> events;
        // The notes come in on channel 1, not on the learn channel, because Auto listens to the
        // ordinary input.
        for (size_t i = 0; i < c.notes.size(); ++i)
        {
            const juce::int64 at = (juce::int64) (2 * i) * samplesPerStep + 100;
            events.push_back ({ at, noteOn (c.notes[i], 1) });
            events.push_back ({ at + 1000, noteOff (c.notes[i], 1) });
        }
        playIntoBarOne (events);

        EXPECT_EQ (root(), c.root) << c.what;
        EXPECT_EQ (mask(), c.mask) << c.what;

        // Taken after the detection and before the pump. Setting the parameters calls back into
        // the processor, and that must not count or queue as a new change.
        const int counted = counter();
        pumpMessages();
        EXPECT_EQ (choice (ParameterIds::scaleroot), c.root) << c.what;
        // For A minor the choice is the Aeolian row: its C mask 1453 moved up by 9 is 2741, the
        // mask that was detected.
        EXPECT_EQ (choice (ParameterIds::scale), c.scaleChoice) << c.what;
        EXPECT_EQ (counter(), counted) << "the write-back is no change of its own";
        EXPECT_EQ (processor.pendingScaleChange.load(), -1) << c.what;
        EXPECT_EQ (processor.pendingTranspose.load(), 0) << c.what;
    }
}

TEST_F (ScaleModeBlocksTest, AutoIgnoresDrumInput)
{
    {
        const juce::ScopedLock lock (processor.modelLock);
        processor.currentModel = test::startOnlyModel (drumsVoice, melodyVoice);
    }
    set (ParameterIds::scalemode, (float) ScaleMode::autoDetect);
    std::vector<BlockDriver::TimedEvent> events;
    // The notes are C, D, E and F#, each played twice: four classes, more than the three detection
    // asks for, so too few classes cannot be why nothing is found.
    for (int i = 0; i < 8; ++i)
        events.push_back ({ 2 * i * samplesPerStep + 100, noteOn (60 + 2 * (i % 4), 1) });
    playIntoBarOne (events);
    EXPECT_EQ (mask(), chromaticMask);
}

//==============================================================================
TEST_F (ScaleTrackingTest, LearnModeAutoLearnsFromTheFirstNoteUntilItIsReleased)
{
    // "learnmode" keeps its default here, in which learning starts with a first note and ends when
    // that note is released.
    set (ParameterIds::scalemode, (float) ScaleMode::learn);
    BlockDriver driver (processor);

    // The mask goes 1 with C, 17 with E, 145 with G and back to 129 when E is played again. The
    // two D's come on channels 1 and 15 and leave it alone.
    driver.process (512, { { 0, noteOn (60) },
                           { 1, noteOn (64) },
                           { 2, noteOn (67) },
                           { 3, noteOn (64) },
                           { 4, noteOn (62, 1) },
                           { 5, noteOn (62, 15) } });
    EXPECT_EQ (root(), 0);
    EXPECT_EQ (mask(), 1 | 1 << 7) << "64 flips on and off; other channels are not learnt";
    EXPECT_EQ (engine.learnAnchorNote, 60);

    driver.process (512, { { 0, noteOn (72) }, { 1, noteOff (64) } });
    EXPECT_EQ (mask(), 1 | 1 << 7) << "the anchor's pitch class stays; releasing another note ends nothing";
    EXPECT_FALSE (processor.learnFinished.load());

    driver.process (512, { { 0, noteOff (60, 1) } });
    EXPECT_FALSE (processor.learnFinished.load()) << "a release on another channel";

    // In MIDI a note-on with velocity 0 is a release, so it has to end learning just as a note-off
    // does.
    driver.process (512, { { 0, noteOn (60, learnChannel, 0) } }); // a note-on with velocity 0 releases
    EXPECT_TRUE (processor.learnFinished.load());
    EXPECT_EQ (engine.learnAnchorNote, -1);
    EXPECT_EQ (choice (ParameterIds::scalemode), ScaleMode::learn) << "the audio thread writes no parameter";

    // The audio thread only raised the flag. The message thread takes it down, sets the mode back
    // and names the scale; 129 is in no row of the table, so the choice becomes Custom.
    pumpMessages();
    EXPECT_EQ (choice (ParameterIds::scalemode), ScaleMode::select) << "back to Select";
    EXPECT_EQ (choice (ParameterIds::scale), customScaleIndex);
    EXPECT_FALSE (processor.learnFinished.load());
}

TEST_F (ScaleTrackingTest, LearnModeAutoEndsOnlyWithTheAnchorNoteItselfNotItsOctave)
{
    set (ParameterIds::scalemode, (float) ScaleMode::learn);
    // 72 and 48 share the anchor's pitch class but not its note number, so their releases must not
    // be taken for the anchor's, nor may they flip the root off.
    learn ({ noteOn (60), noteOn (72), noteOff (72), noteOn (48), noteOff (48) });
    EXPECT_FALSE (processor.learnFinished.load());
    EXPECT_EQ (engine.learnAnchorNote, 60);
    EXPECT_EQ (mask(), 1) << "other octaves of the anchor change nothing";
    learn ({ noteOff (60) });
    EXPECT_TRUE (processor.learnFinished.load());
}

TEST_F (ScaleTrackingTest, LearnModeEditFlipsTonesAndTheRootNoteArmsTheChoiceOfANewRoot)
{
    set (ParameterIds::scalemode, (float) ScaleMode::learn);
    // Edit changes a scale that is already there, so the test has to put C major in force before
    // it plays.
    set (ParameterIds::learnmode, (float) LearnMode::edit);
    startFrom (0, cMajor);

    // Bit 1 is C# and bit 4 is E, so 2741 becomes 2741 + 2 - 16 = 2727.
    learn ({ noteOn (61), noteOff (61), noteOn (64) });
    EXPECT_EQ (mask(), cMajor ^ 2 ^ 16) << "C# on, E off; releases do nothing";

    // In Edit the root cannot be flipped off. Playing it waits for a second note instead, and the
    // mask stays as it is until that note comes.
    learn ({ noteOn (60) });
    EXPECT_EQ (engine.learnAnchorNote, 60) << "the root arms";
    EXPECT_EQ (mask(), cMajor ^ 2 ^ 16);

    const int before = counter();
    // The note after the armed root becomes the new root with a mask of its own bit alone, 1 << 2
    // = 4. Root and mask move together, so the counter goes up by one.
    learn ({ noteOn (62) });
    EXPECT_EQ (root(), 2);
    EXPECT_EQ (mask(), 4);
    EXPECT_EQ (engine.learnAnchorNote, -1);
    EXPECT_EQ (counter(), before + 1);

    // 74 is a D two octaves and a tone above middle C's octave start at 50: any octave of the root
    // arms, as only its pitch class counts.
    learn ({ noteOn (74) });
    EXPECT_EQ (engine.learnAnchorNote, 74) << "the new root arms again";
    // Releasing the armed root does not disarm it, so the two notes can be played one after the
    // other.
    learn ({ noteOff (74), noteOn (69) });
    EXPECT_EQ (root(), 9);
    EXPECT_EQ (mask(), 1 << 9);
    EXPECT_FALSE (processor.learnFinished.load()) << "edit learning never ends by itself";

    // The result tells whether learning took the message, not whether the scale changed: a release
    // on the learn channel gives true although it flips nothing.
    EXPECT_FALSE (engine.learnScaleFromNote (noteOn (64, 3))) << "another channel";
    EXPECT_TRUE (engine.learnScaleFromNote (noteOff (64)));
    EXPECT_FALSE (engine.learnScaleFromNote (juce::MidiMessage::controllerEvent (learnChannel, 1, 1)));
    set (ParameterIds::scalemode, (float) ScaleMode::select);
    EXPECT_FALSE (engine.learnScaleFromNote (noteOn (64))) << "not in Learn mode";
    EXPECT_EQ (mask(), 1 << 9);
    EXPECT_EQ (processor.pendingScaleChange.load(), -1) << "learnt scales are never carried over";
    EXPECT_EQ (processor.pendingTranspose.load(), 0);
}

TEST_F (ScaleTrackingTest, TheEndOfLearningLeavesAScaleModeThatIsNoLongerLearn)
{
    set (ParameterIds::scalemode, (float) ScaleMode::learn);
    learn ({ noteOn (60) });
    set (ParameterIds::scalemode, (float) ScaleMode::autoDetect); // chosen while the note is held
    // Raises the flag and wakes the message thread by hand, as the end of learning would, but
    // after the mode has already moved on. Only a mode that is still Learn may be set back to
    // Select.
    processor.learnFinished.exchange (true);
    processor.triggerAsyncUpdate();
    pumpMessages();
    EXPECT_EQ (choice (ParameterIds::scalemode), ScaleMode::autoDetect);
    EXPECT_FALSE (processor.learnFinished.load());
}

//==============================================================================
/** Records on which thread each change of a parameter arrives. */
struct ThreadRecorder : juce::AudioProcessorParameter::Listener
{
    int changes = 0;
    int offMessageThread = 0;
    // Runs inside each notification, so a test can act in the middle of a write-back.
    std::function<void()> during;

    void parameterValueChanged (int, float) override
    {
        ++changes;
        if (! juce::MessageManager::existsAndIsCurrentThread())
            ++offMessageThread;
        if (during)
            during();
    }
    void parameterGestureChanged (int, bool) override {}
};

TEST_F (ScaleTrackingTest, AScaleFoundOnTheAudioThreadIsWrittenBackOnTheMessageThread)
{
    set (ParameterIds::scalemode, (float) ScaleMode::learn);
    // Listening starts after the mode was set, so only changes of the two scale parameters are
    // counted.
    ThreadRecorder rootChanges, scaleChanges;
    processor.parameters.getParameter (ParameterIds::scaleroot)->addListener (&rootChanges);
    processor.parameters.getParameter (ParameterIds::scale)->addListener (&scaleChanges);

    // A thread of its own plays the block. Joining it before anything is read makes its results
    // visible here and rules out that it is still at work.
    std::thread audio (
        [this]
        {
            BlockDriver driver (processor);
            driver.process (512, { { 0, noteOn (62) }, { 1, noteOn (66) }, { 2, noteOn (69) } });
        });
    audio.join();

    EXPECT_EQ (root(), 2);
    EXPECT_EQ (mask(), 4 | 64 | 512);
    EXPECT_EQ (rootChanges.changes + scaleChanges.changes, 0) << "nothing is written before the message thread runs";

    // D, F# and A alone match no row, hence Custom. One change per parameter shows that the
    // write-back does not set off another.
    pumpMessages();
    EXPECT_EQ (choice (ParameterIds::scaleroot), 2);
    EXPECT_EQ (choice (ParameterIds::scale), customScaleIndex);
    EXPECT_EQ (rootChanges.changes, 1);
    EXPECT_EQ (scaleChanges.changes, 1);
    EXPECT_EQ (rootChanges.offMessageThread + scaleChanges.offMessageThread, 0);
    EXPECT_EQ (processor.pendingScaleChange.load(), -1);
    EXPECT_EQ (processor.pendingTranspose.load(), 0);

    // The processor outlives the two local recorders, so they have to be taken off before they are
    // destroyed.
    processor.parameters.getParameter (ParameterIds::scaleroot)->removeListener (&rootChanges);
    processor.parameters.getParameter (ParameterIds::scale)->removeListener (&scaleChanges);
}

TEST_F (ScaleTrackingTest, TheWriteBackKeepsAChoiceThatNamesTheMaskAndOtherwiseNamesTheFirstRow)
{
    startFrom (0, cMajor);
    // Row 8 has the same mask and comes earlier in the table. A write-back that simply took the
    // first match would replace the user's choice of row 36 by it.
    set (ParameterIds::scale, (float) romanianMinorIndex);
    processor.setScale (5, rotateMask (scaleTable[romanianMinorIndex].mask, 5));
    pumpMessages();
    EXPECT_EQ (choice (ParameterIds::scaleroot), 5);
    EXPECT_EQ (choice (ParameterIds::scale), romanianMinorIndex) << "the choice already describes the mask";

    // Now the choice in force, Ionian, does not describe the new mask, so the table is searched
    // from the top and row 8 is found before row 36.
    set (ParameterIds::scale, (float) ionianIndex);
    processor.setScale (5, rotateMask (scaleTable[dorianSharp4Index].mask, 5));
    pumpMessages();
    EXPECT_EQ (choice (ParameterIds::scale), dorianSharp4Index);

    // F and A alone, a mask of 544, match no row.
    processor.setScale (5, 1 << 5 | 1 << 9);
    pumpMessages();
    EXPECT_EQ (choice (ParameterIds::scale), customScaleIndex);
    // The shift binds tighter than the exclusive or, so bit 11 is flipped: F major has B flat and
    // not B, and B joins it as an eighth tone.
    processor.setScale (5, rotateMask (cMajor, 5) ^ 1 << 11);
    pumpMessages();
    EXPECT_EQ (choice (ParameterIds::scale), customScaleIndex) << "Custom still names another custom mask";
    EXPECT_EQ (mask(), rotateMask (cMajor, 5) ^ 1 << 11);

    processor.setScale (0, chromaticMask);
    pumpMessages();
    EXPECT_EQ (choice (ParameterIds::scale), 0) << "chromatic is the first row, not a custom mask";
}

TEST_F (ScaleTrackingTest, AScaleMovedOnDuringTheWriteBackIsNotTakenBack)
{
    // A custom scale on C is in force and the parameters say so; then the learner finds D major. While the
    // write-back sets the root, the learner (on another thread) already turns C# into C: the "scale" choice
    // written next, for D major, must neither undo that nor queue a change back to D major.
    startFrom (0, cMajor | 2);
    ASSERT_EQ (choice (ParameterIds::scale), customScaleIndex);
    const int dMajor = rotateMask (cMajor, 2);
    // Row 6 on D has the classes of D major with C in place of C#, which is the one tone the
    // learner turns below.
    const int dMixolydian = rotateMask (scaleTable[6].mask, 2);
    // Publishing and then notifying changes the scale without going through setScale or a
    // parameter, as the learner does from a block.
    processor.publishedScale.publish (2, dMajor);
    engine.notifyScaleChanged();

    ThreadRecorder rootChanges;
    bool moved = false;
    rootChanges.during = [&]
    {
        // The exchange lets the move happen once, at the first change of the root, when "scale"
        // has not been written yet.
        if (! std::exchange (moved, true))
        {
            processor.publishedScale.publish (2, dMixolydian);
            engine.notifyScaleChanged();
        }
    };
    processor.parameters.getParameter (ParameterIds::scaleroot)->addListener (&rootChanges);
    pumpMessages();
    // Removed before the assertion below, which leaves the test at once when it fails and would
    // leave a dangling listener behind.
    processor.parameters.getParameter (ParameterIds::scaleroot)->removeListener (&rootChanges);

    ASSERT_TRUE (moved);
    EXPECT_EQ (root(), 2);
    EXPECT_EQ (mask(), dMixolydian);
    EXPECT_EQ (choice (ParameterIds::scaleroot), 2);
    EXPECT_EQ (choice (ParameterIds::scale), 6) << "the second write-back names the newer scale";
    EXPECT_EQ (processor.pendingScaleChange.load(), -1);
    EXPECT_EQ (processor.pendingTranspose.load(), 0);
}

//==============================================================================
/** A performance under way in C major: a reference note, recent notes and kept bars. */
class ScaleChangeTest : public ScaleTrackingTest
{
protected:
    void SetUp() override
    {
        engine.resetForPlaybackStart();
        runStep (5); // the first step takes the kit over, which empties the keep-bars memory
        startFrom (0, cMajor);
        engine.melodicVoice.setReferenceNote (64);
        // The token's duration code starts at bit 8, so 0x100 is a code of 1. The notes are B and
        // E, the two tones of this line that C minor lowers.
        engine.recentSteps.record (3, 0x100, 71);
        engine.recentSteps.record (4, 0x100, 64);

        // Two bars kept and forgotten: slot 1 is left empty with a note in it, which stays as it is.
        engine.keepBars.barStep (0).content.noteCount = 1;
        engine.keepBars.barStep (0).content.notes[0].note = 64;
        storeBar (1);
        storeBar (2);
        engine.keepBars.clear();
        engine.keepBars.barStep (0) = {};

        // The bar kept in slot 0.
        auto& kept = engine.keepBars.barStep (2);
        // tokenNote repeats the pitch of the token beside the notes themselves, and it has to move
        // with them, or the two would disagree after a change.
        kept.hasContent = kept.hasToken = true;
        kept.tokenNote = 71;
        kept.content.noteCount = 2;
        kept.content.notes[0] = { 64, 1, 100, 0 };
        kept.content.notes[1] = { 71, 1, 100, 0 };
        engine.keepBars.barStep (3).content.noteCount = 1;
        engine.keepBars.barStep (3).content.notes[0] = { 36, 1, 100, 1 }; // a drum hit is no pitch
        storeBar (3);
        // An id of 0 marks an empty slot. The checks make sure that the new bar went into slot 0
        // and that slot 1 is still forgotten, which the tests rely on.
        ASSERT_NE (engine.keepBars.slot (0).id, 0u);
        ASSERT_EQ (engine.keepBars.slot (1).id, 0u);
        // Steps 2 and 3 are emptied in the bar being played, so that the moved notes found later
        // can only be those of the kept bar and of step 5.
        engine.keepBars.barStep (2) = {};
        engine.keepBars.barStep (3) = {};

        engine.keepBars.barStep (5).content.noteCount = 1;
        engine.keepBars.barStep (5).content.notes[0].note = 76;
        engine.keepBars.barStep (5).tokenNote = 76;
    }

    /** Files the bar being played into the keep-bars memory, heard as a drum hit of class code at step 0. */
    void storeBar (int code)
    {
        // Each call in the set-up passes another code, so the bars are heard as different ones.
        BarSignature heard;
        heard.closeStep (0, true, code, -1);
        heard.turnBarOver (true);
        for (int s = 0; s < 16; ++s)
            engine.keepBars.markStepRecorded (s);
        engine.keepBars.storeFinishedBar (true, heard);
    }

    /** The step driver's step, which carries out what was queued. */
    void runStep (juce::int64 step)
    {
        // The output is thrown away; these tests look at what the engine remembers, not at what it
        // plays.
        juce::MidiBuffer out;
        engine.processStep (nullptr, {}, out, { 0, step, (int) (step % 16) }, 48000.0);
    }

    const GeneratedStep& kept() const { return engine.keepBars.slot (0).steps[2]; }
};

TEST_F (ScaleChangeTest, MajorToMinorMovesEveryNoteByDegree)
{
    // C major's 0 2 4 5 7 9 11 maps place by place onto 0 2 3 5 7 8 10, so E, A and B each fall by
    // a semitone and the other tones stay.
    set (ParameterIds::scale, (float) aeolianIndex);
    EXPECT_EQ (engine.melodicVoice.getReferenceNote(), 64) << "nothing moves before the next step";

    runStep (6);
    EXPECT_EQ (engine.melodicVoice.getReferenceNote(), 63) << "E becomes E flat";
    EXPECT_EQ (engine.melodicVoice.getReferenceDegreeShift(), 0) << "the same degree";
    EXPECT_EQ (engine.recentSteps.slot (3).note, 70) << "B becomes B flat";
    EXPECT_EQ (engine.recentSteps.slot (4).note, 63);
    EXPECT_EQ (kept().content.notes[0].note, 63);
    EXPECT_EQ (kept().content.notes[1].note, 70);
    EXPECT_EQ (kept().tokenNote, 70);
    EXPECT_EQ (engine.keepBars.slot (0).steps[3].content.notes[0].note, 36);
    // Slot 1 is empty, so its leftover E is not moved to 63.
    EXPECT_EQ (engine.keepBars.slot (1).steps[0].content.notes[0].note, 64);
    EXPECT_EQ (engine.keepBars.barStep (5).content.notes[0].note, 75);
    EXPECT_EQ (engine.keepBars.barStep (5).tokenNote, 75);
    EXPECT_EQ (processor.pendingScaleChange.load(), -1);
}

TEST_F (ScaleChangeTest, ARootChangeTransposesTheLine)
{
    // The shorter way from C to G is 5 down: 64 becomes 59, 71 becomes 66 and 76 becomes 71.
    set (ParameterIds::scaleroot, 7.0f); // G major: down a fourth
    runStep (6);
    EXPECT_EQ (engine.melodicVoice.getReferenceNote(), 59);
    EXPECT_EQ (engine.melodicVoice.getReferenceDegreeShift(), 0) << "B is in G major: no snapping";
    EXPECT_EQ (engine.recentSteps.slot (3).note, 66);
    EXPECT_EQ (engine.recentSteps.slot (4).note, 59);
    EXPECT_EQ (kept().content.notes[0].note, 59);
    EXPECT_EQ (kept().content.notes[1].note, 66);
    EXPECT_EQ (kept().tokenNote, 66);
    // Moved like a pitch, the drum hit would have become 31, a different drum.
    EXPECT_EQ (engine.keepBars.slot (0).steps[3].content.notes[0].note, 36);
    EXPECT_EQ (engine.keepBars.barStep (5).content.notes[0].note, 71);
    EXPECT_EQ (processor.pendingTranspose.load(), 0);
}

TEST_F (ScaleChangeTest, ALineOnTheLowestNoteIsCarriedToo)
{
    // The range is opened fully so that note 0 is allowed. It is a real note, and only a negative
    // reference means that there is no line.
    set (ParameterIds::minnote, 0.0f);
    set (ParameterIds::maxnote, 127.0f);
    engine.melodicVoice.setReferenceNote (0);
    set (ParameterIds::scaleroot, 2.0f); // D major: up a tone
    runStep (6);
    EXPECT_EQ (engine.melodicVoice.getReferenceNote(), 2);
}

TEST_F (ScaleChangeTest, NothingIsCarriedToAnotherToneCountOrBeforeTheFirstNote)
{
    processor.setScale (0, cPentatonic);
    runStep (6);
    EXPECT_EQ (engine.melodicVoice.getReferenceNote(), 64);
    EXPECT_EQ (engine.recentSteps.slot (3).note, 71);
    EXPECT_EQ (kept().content.notes[1].note, 71);

    startFrom (0, cMajor);
    // With no line there is nothing to move, and both changes queued below are dropped by the
    // step. Kept until the first note, they would shift a line that already began in the new
    // scale.
    engine.melodicVoice.setReferenceNote (-1);
    set (ParameterIds::scale, (float) aeolianIndex);
    set (ParameterIds::scaleroot, 2.0f);
    runStep (7);
    EXPECT_EQ (processor.pendingScaleChange.load(), -1) << "dropped";
    EXPECT_EQ (processor.pendingTranspose.load(), 0) << "dropped";
    EXPECT_EQ (engine.melodicVoice.getReferenceNote(), -1);
    EXPECT_EQ (kept().content.notes[1].note, 71);
}

TEST_F (ScaleChangeTest, TheOutputsOwnCentreMovesTheReferenceTowardTheRoot)
{
    // Four notes on G, the first on a downbeat: G is heard as the centre, three scale steps below C.
    engine.recentSteps.reset();
    // Step 16 is the downbeat. Seen from step 40 the last two bars are steps 8 to 39, so these
    // four are heard and step 7 is not.
    for (int s : { 16, 20, 24, 28 })
        engine.recentSteps.record (s, 0x100, 67);
    engine.recentSteps.record (7, 0x100, 60); // outside the last two bars
    engine.melodicVoice.setReferenceNote (67);

    engine.redetectRootFromOutput (40);
    // Three scale steps up from G are A, B and C, so 67 becomes 72. The C at step 7 goes by the
    // same three steps to F, 65.
    EXPECT_EQ (engine.melodicVoice.getReferenceNote(), 72);
    EXPECT_EQ (engine.melodicVoice.getReferenceDegreeShift(), 3);
    EXPECT_EQ (engine.recentSteps.slot (16).note, 72);
    EXPECT_EQ (engine.recentSteps.slot (7).note, 65) << "every remembered note moves by the same steps";

    // With the root as strong as the rest, or fewer than four notes, nothing moves.
    engine.melodicVoice.setReferenceNote (67);
    // All four are recorded anew because the call above has moved them to C.
    engine.recentSteps.record (16, 0x100, 60);
    engine.recentSteps.record (20, 0x100, 60);
    engine.recentSteps.record (24, 0x100, 67);
    engine.recentSteps.record (28, 0x100, 67);
    engine.redetectRootFromOutput (40);
    EXPECT_EQ (engine.melodicVoice.getReferenceNote(), 67);

    // A note of -1 does not count, which leaves the three G's at steps 20, 24 and 28, one fewer
    // than a centre needs.
    engine.recentSteps.record (16, 0x100, -1); // a note no longer remembered
    engine.recentSteps.record (20, 0x100, 67);
    engine.redetectRootFromOutput (40);
    EXPECT_EQ (engine.melodicVoice.getReferenceNote(), 67) << "three notes";
}

TEST_F (ScaleChangeTest, TheOutputsCentreWeighsEachNoteByItsLengthAndItsPlaceInTheBar)
{
    // At the bar line of step 64 the steps 32..63 count. A note weighs 0.5 x (duration code - 1) plus the
    // metric weight of its step (4 on the downbeat, 3 on step 8, 1 on odd steps); a code of 0 counts as 1,
    // codes above 8 as 8. G wins when it outweighs C (the root) by at least a quarter: the line on G moves
    // three scale steps up, onto C.
    struct Note
    {
        juce::int64 step;
        // Without the limit of 8, each G in the code 9 case would weigh 0.5 x 8 + 1 = 5. The two
        // would reach 10, a quarter more than C's 8, and the line would move; limited, they weigh
        // 9 and it stays.
        std::uint32_t durationCode;
        int note;
    };
    const struct
    {
        const char* what;
        std::vector<Note> notes;
        // The reference after the call, which starts at 67 in each case. The line takes the
        // shorter way to the root: from G three steps up rather than four down, from E two down
        // rather than five up. The tie therefore ends at 64 and a win for G at 72.
        int reference;
    } cases[] = {
        { "G 5 against C 4: exactly a quarter more",
          { { 48, 1, 60 }, { 49, 1, 67 }, { 51, 1, 67 }, { 53, 1, 67 }, { 55, 1, 67 }, { 57, 1, 67 } },
          72 },
        { "G 4.5 against C 4", { { 48, 1, 60 }, { 49, 1, 67 }, { 51, 1, 67 }, { 53, 1, 67 }, { 50, 1, 67 } }, 67 },
        { "a duration code of 0 counts as 1: G 1 + 3 + 1",
          { { 48, 1, 60 }, { 49, 0, 67 }, { 56, 1, 67 }, { 51, 1, 67 } },
          72 },
        { "code 8: G 4.5 + 4.5 + 1 against C 8",
          { { 32, 1, 60 }, { 48, 1, 60 }, { 33, 8, 67 }, { 49, 8, 67 }, { 51, 1, 67 } },
          72 },
        { "code 9 counts as 8: G 4.5 + 4.5 against C 8",
          { { 32, 1, 60 }, { 48, 1, 60 }, { 33, 9, 67 }, { 49, 9, 67 } },
          67 },
        { "the step 32 bars back counts: G 4 + 1 against C 3 + 1",
          { { 32, 1, 67 }, { 49, 1, 67 }, { 56, 1, 60 }, { 57, 1, 60 } },
          72 },
        { "the step of the bar line itself does not",
          { { 64, 1, 67 }, { 49, 1, 67 }, { 56, 1, 60 }, { 57, 1, 60 } },
          67 },
        { "nor the step before the two bars",
          { { 31, 9, 67 }, { 49, 1, 67 }, { 56, 1, 60 }, { 57, 1, 60 }, { 51, 1, 62 } },
          67 },
        { "a remembered note 0 is a C: C 7 outweighs G 5",
          { { 48, 1, 0 }, { 56, 1, 0 }, { 49, 1, 67 }, { 51, 1, 67 }, { 53, 1, 67 }, { 55, 1, 67 }, { 57, 1, 67 } },
          67 },
        { "E and G tie at 4: the first, E, is the centre and the line moves two steps down",
          { { 48, 1, 64 }, { 56, 1, 67 }, { 49, 1, 67 }, { 51, 1, 65 } },
          64 },
    };
    for (const auto& c : cases)
    {
        // A case that moves the line also moves the remembered notes, so the memory starts empty
        // each time.
        engine.recentSteps.reset();
        // Shifting by 8 puts the code where the token keeps its duration.
        for (const auto& n : c.notes)
            engine.recentSteps.record (n.step, n.durationCode << 8, n.note);
        engine.melodicVoice.setReferenceNote (67);
        engine.redetectRootFromOutput (64);
        EXPECT_EQ (engine.melodicVoice.getReferenceNote(), c.reference) << c.what;
    }
}

TEST_F (ScaleChangeTest, TheOutputsCentreNeedsAScaleOnItsRootAndALine)
{
    // Four G's and no C, so G is the centre by far and only the scale or the missing line can hold
    // the move back.
    auto leanOnG = [this]
    {
        engine.recentSteps.reset();
        for (int s : { 48, 52, 56, 60 })
            engine.recentSteps.record (s, 0x100, 67);
    };
    const struct
    {
        const char* what;
        int root, mask, reference, expected;
    } cases[] = {
        { "C major", 0, cMajor, 67, 72 },
        { "chromatic", 0, chromaticMask, 67, 67 },
        { "a mask without its root", 0, rotateMask (cMajor, 2), 67, 67 },
        { "no line yet", 0, cMajor, -1, -1 },
    };
    for (const auto& c : cases)
    {
        // Published directly because setScale would add the root's bit, and the mask without its
        // root could not be set up: D major has C# but no C.
        processor.publishedScale.publish (c.root, c.mask);
        leanOnG();
        engine.melodicVoice.setReferenceNote (c.reference);
        engine.redetectRootFromOutput (64);
        EXPECT_EQ (engine.melodicVoice.getReferenceNote(), c.expected) << c.what;
    }
}
} // namespace
