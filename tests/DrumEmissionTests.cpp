/*
 * Calls the engine's drum emission for single steps and compares its three results: the note-ons
 * in the output buffer, the note-offs queued for later and the notes recorded in the history. The
 * fixture's emit builds the timing and makes the call, while hits and history read the results
 * back. These results pile up from call to call, so a test that emits repeatedly either clears
 * them or counts the sum. The remaining tests check the two tables behind the emission, the
 * density ranks that decide which steps sound and the velocity rows from which drawVelocity picks
 * a level.
 */
#include "processor/emission/DensityRanks.h"
#include "processor/parameters/ParameterIds.h"
#include "processor/emission/VelocityLaneTable.h"

#include "support/MidiEvents.h"
#include "support/EngineHarness.h"
#include "support/EngineInspector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

using olvanto::test::eventsOf;
using Position = vorn::MidiUtils::Position;

namespace
{
// One bit per lane, lane 0 lowest: eleven lanes give (1 << 11) - 1 = 2047.
constexpr int allLanes = (1 << numDrumLanes) - 1;
constexpr int bd = 1 << 0;
constexpr int sd = 1 << 1;
constexpr int ch = 1 << 2;

// A block start at a fixed 120 BPM. At 48 kHz a quarter note is then 24000 samples and a sixteenth
// step 6000, which the expected times below rely on.
Position at (juce::int64 timeInSamples)
{
    juce::AudioPlayHead::PositionInfo info;
    info.setTimeInSamples (timeInSamples);
    info.setBpm (120.0);
    return info;
}

/** A hit as it left the processor: the note-on in the output buffer. */
struct Hit
{
    int sample;
    int note;
    int velocity;
    // Counted from 1 to 16, as JUCE does, not from 0 as in the raw status byte.
    int channel;
};

class DrumEmissionTest : public ::testing::Test
{
protected:
    olvanto::test::EngineHarness harness;
    // Looks into the harness's engine, so it has to be declared after the harness and goes before
    // it.
    EngineInspector engine { harness.engine };
    juce::MidiBuffer midiOut;

    void set (const juce::String& id, float plain) { harness.setParameterPlainValue (id, plain); }

    // Emits one step into midiOut without clearing it first. With no lane velocities given, the
    // hits take the default velocity.
    void emit (int hitMask, int forcedMask, int defaultVelocity, juce::int64 step, int sampleOffset = 0,
               const int* laneVelocities = nullptr, const Position& position = at (0))
    {
        // The last field is the step within the bar: step 37 becomes 37 % 16 = 5, while the
        // history keeps 37.
        const StepTiming timing { sampleOffset, step, (int) (step % 16) };
        engine.emitDrumHits (hitMask, forcedMask, defaultVelocity, position, midiOut, timing, 48000.0, laneVelocities);
    }

    /** The note-ons in the output, read from the raw bytes so that velocity 0 stays a note-on. */
    std::vector<Hit> hits() const
    {
        std::vector<Hit> result;
        for (const auto& e : eventsOf (midiOut))
        {
            const auto* raw = e.message.getRawData();
            // The upper four bits of the status byte give the kind of message and the lower four
            // the channel from 0: 0x99 is a note-on on channel 10.
            if ((raw[0] & 0xF0) == 0x90)
                result.push_back ({ e.sample, raw[1], raw[2], (raw[0] & 0x0F) + 1 });
        }
        return result;
    }

    // The range is wide enough to take in all the steps these tests use.
    std::vector<NoteHistory::Note> history() const { return harness.generatedNotes.getNotesInRange (-1.0e9, 1.0e9); }

    /** The lanes that sound at a step with every lane hit and none forced. */
    int survivingLanes (int stepInBar)
    {
        // All three results are emptied, or the lanes of an earlier step would be counted again
        // for this one.
        midiOut.clear();
        engine.clearQueue();
        harness.generatedNotes.clear();
        emit (allLanes, 0, 100, stepInBar);
        int lanes = 0;
        // Lanes are read from the history because a MIDI note does not tell its lane once two
        // lanes share a note number.
        for (const auto& note : history())
            lanes |= 1 << note.lane;
        return lanes;
    }
};
} // namespace

//==============================================================================
TEST (DensityRanks, EveryRowIsAnOrderOfTheSixteenSteps)
{
    olvanto::test::EngineHarness harness;
    EngineInspector engine { harness.engine };
    for (int row = 0; row < numDensityRows; ++row)
    {
        std::array<int, 16> ranks {};
        std::copy (std::begin (engine.densityRanks[row]), std::end (engine.densityRanks[row]), ranks.begin());
        // Sorts a copy, so the engine's table stays as it is. After sorting, rank i sits at index
        // i only if each of 0 to 15 occurs once: with two 3s and no 4, index 4 would hold the
        // second 3.
        std::sort (ranks.begin(), ranks.end());
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ (ranks[(size_t) i], i) << "row " << row;
    }
    // The melodic rows keep the downbeat longest.
    for (int row : { bassDensityRow, melodyDensityRow, fxDensityRow })
        EXPECT_EQ (engine.densityRanks[row][0], 0) << row;
}

TEST_F (DrumEmissionTest, DensityThinsEachLaneInItsOwnOrderOfSteps)
{
    // For each Density, the steps (bit s) at which each lane still sounds.
    constexpr int everyStep = 0xFFFF;
    // 0x5555 has bits 0, 2, 4 and so on up to 14 set.
    constexpr int evenSteps = 0x5555;
    // Density times 16, rounded, is the number of ranks that sound, counted from rank 0: 1.0 gives
    // 16 and 0.0313 gives 1. The empty braces fill the array with zeros, so no lane may sound at
    // any step.
    const struct
    {
        float density;
        std::array<int, numDrumLanes> stepsPerLane;
    } cases[] = {
        { 1.0f,
          { everyStep, everyStep, everyStep, everyStep, everyStep, everyStep, everyStep, everyStep, everyStep,
            everyStep, everyStep } },
        { 0.0f, {} },
        { 0.03f, {} }, // 0.48 rounds down: no rank survives
        // 0.5008 rounds up: only the step of rank 0 in each lane
        { 0.0313f, { 1 << 0, 1 << 4, 1 << 4, 1 << 14, 1 << 12, 1 << 12, 1 << 12, 1 << 4, 1 << 4, 1 << 12, 1 << 0 } },
    };
    for (const auto& c : cases)
    {
        set (ParameterIds::density, c.density);
        // Turns the results round: survivingLanes answers the lanes of one step, while the table
        // lists the steps of one lane.
        std::array<int, numDrumLanes> steps {};
        for (int s = 0; s < 16; ++s)
        {
            const int lanes = survivingLanes (s);
            for (int lane = 0; lane < numDrumLanes; ++lane)
                if ((lanes & (1 << lane)) != 0)
                    steps[(size_t) lane] |= 1 << s;
        }
        for (int lane = 0; lane < numDrumLanes; ++lane)
            EXPECT_EQ (steps[(size_t) lane], c.stepsPerLane[(size_t) lane])
                << "density " << c.density << " lane " << drumLaneNames[(size_t) lane];
    }

    // 0.5 * 16 = 8, so ranks 0 to 7 sound. In the kick's row these are the even steps; other lanes
    // have their own order and are not checked here.
    set (ParameterIds::density, 0.5f);
    int bdSteps = 0;
    for (int s = 0; s < 16; ++s)
    {
        const int lanes = survivingLanes (s);
        bdSteps |= (lanes & bd) != 0 ? 1 << s : 0;
    }
    EXPECT_EQ (bdSteps, evenSteps) << "half density keeps the kick on the eight even steps";
}

TEST_F (DrumEmissionTest, ForcedLanesSoundWithoutTheContentAndWithoutDensity)
{
    set (ParameterIds::density, 0.0f);
    int laneVelocities[numDrumLanes] {};
    laneVelocities[1] = 77;
    // The closed mask ch is an ordinary hit, which Density 0 drops. The kick and snare are not in
    // the hit mask at all and sound through the forced mask alone. Lane 0 has velocity 0 and so
    // takes the default of 90.
    emit (ch, bd | sd, 90, 4, 0, laneVelocities);

    const auto sent = hits();
    ASSERT_EQ (sent.size(), 2u) << eventsOf (midiOut);
    EXPECT_EQ (sent[0].note, 36);
    EXPECT_EQ (sent[0].velocity, 90) << "no lane velocity: the default";
    EXPECT_EQ (sent[1].note, 38);
    EXPECT_EQ (sent[1].velocity, 77) << "the lane's own velocity";
}

TEST_F (DrumEmissionTest, LaneVelocitiesFallBackToTheDefaultWhenZero)
{
    int laneVelocities[numDrumLanes] {};
    laneVelocities[0] = 0;
    laneVelocities[1] = 1;
    // Lanes 0 and 2 hold 0 and fall back to 55; lane 1 holds 1, the lowest value that counts as
    // the lane's own.
    emit (bd | sd | ch, 0, 55, 0, 0, laneVelocities);
    // Adds a fourth hit to the same buffer. There are no lane velocities here and the default
    // itself is 0, which must not silence the hit or drop it from the history.
    emit (bd, 0, 0, 1);

    const auto sent = hits();
    ASSERT_EQ (sent.size(), 4u) << eventsOf (midiOut);
    EXPECT_EQ (sent[0].velocity, 55);
    EXPECT_EQ (sent[1].velocity, 1);
    EXPECT_EQ (sent[2].velocity, 55);
    EXPECT_EQ (sent[3].velocity, 0) << "a default of 0 still goes out as a note-on";
    EXPECT_EQ (history().back().velocity, 0);
}

TEST_F (DrumEmissionTest, HitsGoOutOnChannelTenAtTheStepOffsetAndEndAThirtySecondLater)
{
    // 120 BPM at 48 kHz: a 32nd lasts 3000 samples; the note-off is queued 5 samples before its end.
    for (const juce::int64 blockStart : { juce::int64 { 0 }, juce::int64 { 96000 } })
    {
        midiOut.clear();
        // The note-offs of the first block start would otherwise still be queued and make the
        // count below 4.
        engine.clearQueue();
        emit (bd | ch, 0, 100, 16, 123, nullptr, at (blockStart));

        const auto sent = hits();
        ASSERT_EQ (sent.size(), 2u) << blockStart;
        for (const auto& hit : sent)
        {
            EXPECT_EQ (hit.sample, 123);
            EXPECT_EQ (hit.channel, 10);
        }
        // One note-off for each of the two hits waits in the queue; none is in the output buffer
        // yet.
        ASSERT_EQ (engine.getNumQueuedEvents(), 2) << blockStart;
        for (const auto* holder : engine.getQueuedEvents())
        {
            EXPECT_TRUE (holder->message.isNoteOff());
            EXPECT_EQ (holder->message.getChannel(), 10);
            // Queued times are absolute, while the note-on's 123 counts from the block start. For
            // the second block this is 96000 + 123 + 2995 = 99118.
            EXPECT_DOUBLE_EQ (holder->message.getTimeStamp(), (double) blockStart + 123 + 2995);
        }
    }
}

TEST_F (DrumEmissionTest, LanesSendTheirNoteParametersAndAreRecordedInLaneOrder)
{
    set (juce::String (ParameterIds::notePrefix) + "sd", 36.0f); // the same note as bd
    set (juce::String (ParameterIds::notePrefix) + "cy", 60.0f);
    // Bit 10 is the lane whose note was just set to 60. The gap between lanes 1 and 10 shows that
    // the history keeps the lane number and not a running count.
    emit (bd | sd | (1 << 10), 0, 100, 37, 10);

    const auto sent = hits();
    ASSERT_EQ (sent.size(), 3u);
    EXPECT_EQ (sent[0].note, 36);
    EXPECT_EQ (sent[1].note, 36) << "two lanes on one note both send it";
    EXPECT_EQ (sent[2].note, 60);

    const auto notes = history();
    ASSERT_EQ (notes.size(), 3u);
    const int lanes[] = { 0, 1, 10 };
    for (size_t i = 0; i < notes.size(); ++i)
    {
        // Start and length are counted in sixteenth steps: a thirty-second is 0.5, and the offset
        // of 10 samples does not move the start away from 37.
        EXPECT_DOUBLE_EQ (notes[i].start, 37.0);
        EXPECT_DOUBLE_EQ (notes[i].length, 0.5);
        EXPECT_EQ (notes[i].note, sent[i].note);
        EXPECT_EQ (notes[i].velocity, 100);
        EXPECT_EQ (notes[i].channel, 10);
        EXPECT_EQ (notes[i].lane, lanes[i]);
    }
}

TEST_F (DrumEmissionTest, NoHitsSendAndRecordNothing)
{
    // Comparing the version shows that the history was left alone, which an empty list of notes
    // would not prove.
    const int versionBefore = harness.generatedNotes.version.load();
    emit (0, 0, 100, 0);
    EXPECT_TRUE (midiOut.isEmpty());
    EXPECT_EQ (engine.getNumQueuedEvents(), 0);
    EXPECT_EQ (harness.generatedNotes.version.load(), versionBefore);
}

//==============================================================================
TEST (VelocityLaneTable, RowsAreDistributionsAndTheKnownRowsAreExact)
{
    int certainRows = 0;
    for (int row = 0; row < velocityLaneRowCount; ++row)
    {
        const auto* p = velocityLaneTable[row];
        // The entries have four decimals, so a row may miss 1 by a little: 0.0296 + 0.5615 +
        // 0.4088 = 0.9999.
        EXPECT_NEAR (p[0] + p[1] + p[2], 1.0f, 2.0e-4f) << row;
        EXPECT_GE (std::min ({ p[0], p[1], p[2] }), 0.0f) << row;
        // Counts the rows in which one level has the whole probability, where a draw can have one
        // result only.
        certainRows += std::max ({ p[0], p[1], p[2] }) == 1.0f ? 1 : 0;
    }
    EXPECT_EQ (certainRows, 70);

    const float drumRows[16][3] = {
        { 0.0296f, 0.5615f, 0.4088f }, { 0.0339f, 0.6533f, 0.3128f }, { 0.0500f, 0.5787f, 0.3713f },
        { 0.0367f, 0.6296f, 0.3337f }, { 0.0401f, 0.5668f, 0.3931f }, { 0.0542f, 0.5732f, 0.3727f },
        { 0.0576f, 0.5617f, 0.3807f }, { 0.0344f, 0.6003f, 0.3652f }, { 0.0393f, 0.5812f, 0.3795f },
        { 0.0898f, 0.6089f, 0.3013f }, { 0.0371f, 0.6119f, 0.3509f }, { 0.0662f, 0.5609f, 0.3729f },
        { 0.0431f, 0.5783f, 0.3787f }, { 0.0479f, 0.6611f, 0.2910f }, { 0.0369f, 0.6143f, 0.3488f },
        { 0.0463f, 0.6047f, 0.3490f },
    };
    // Exact comparison works here because the same decimal literal gives the same float on both
    // sides.
    for (int s = 0; s < 16; ++s)
        for (int level = 0; level < 3; ++level)
            EXPECT_EQ (velocityLaneTable[velocityLaneRow (s, 1)][level], drumRows[s][level]) << s;

    // Each row lists the probabilities of the low, middle and high velocity, in that order.
    const struct
    {
        int step, length;
        float p[3];
    } known[] = {
        { 0, 0, { 0.1471f, 0.4904f, 0.3625f } },  { 0, 4, { 0.0045f, 0.3887f, 0.6068f } },
        { 15, 4, { 0.1346f, 0.1250f, 0.7404f } }, { 1, 8, { 0.0f, 0.0f, 1.0f } },
        { 7, 12, { 1.0f, 0.0f, 0.0f } },
    };
    for (const auto& k : known)
        for (int level = 0; level < 3; ++level)
            EXPECT_EQ (velocityLaneTable[velocityLaneRow (k.step, k.length)][level], k.p[level])
                << k.step << "/" << k.length;

    // Steps and lengths are clamped before the row is computed as 16 * length + step. Step -3
    // becomes 0, giving 16 * 1 + 0 = 16; 99 and 99 become 15 and 15, giving 16 * 15 + 15 = 255.
    EXPECT_EQ (velocityLaneRow (-3, 1), 16);
    EXPECT_EQ (velocityLaneRow (99, 99), 255);
}

TEST_F (DrumEmissionTest, DrawnVelocitiesAreTheLevelsInTheRowsProportions)
{
    // Three different values, so that a drawn velocity tells which level was picked.
    set (ParameterIds::velocitylo, 10.0f);
    set (ParameterIds::velocitymid, 20.0f);
    set (ParameterIds::velocityhi, 30.0f);
    // A fixed seed makes the counts the same on every run, so the tolerances cannot fail by chance
    // now and then.
    engine.groove.velocities().setSeed (1234);

    // Row of a drum hit on the downbeat: 0.0296 / 0.5615 / 0.4088.
    constexpr int draws = 20000;
    std::map<int, int> counts;
    for (int i = 0; i < draws; ++i)
        ++counts[engine.drawVelocity (0, 1)];
    EXPECT_EQ (counts.size(), 3u);
    // The standard deviation of this share is about 0.0012 over 20000 draws, so 0.006 leaves room
    // for five of them; the two wider limits leave about four.
    EXPECT_NEAR (counts[10] / (double) draws, 0.0296, 0.006);
    EXPECT_NEAR (counts[20] / (double) draws, 0.5615, 0.015);
    EXPECT_NEAR (counts[30] / (double) draws, 0.4088, 0.015);

    // Rows with one certain level; out-of-range arguments are clamped onto the table.
    const struct
    {
        int step, length, velocity;
    } certain[] = { { 1, 8, 30 }, { 7, 12, 10 }, { 99, 99, 10 } };
    for (const auto& c : certain)
    {
        // Makes sure the row really is a certain one, since otherwise the fifty draws below could
        // differ.
        ASSERT_EQ (std::max ({ velocityLaneTable[velocityLaneRow (c.step, c.length)][0],
                               velocityLaneTable[velocityLaneRow (c.step, c.length)][1],
                               velocityLaneTable[velocityLaneRow (c.step, c.length)][2] }),
                   1.0f);
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ (engine.drawVelocity (c.step, c.length), c.velocity) << c.step << "/" << c.length;
    }
}
