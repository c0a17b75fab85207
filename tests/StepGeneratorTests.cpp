/*
 * Plays small hand-built tries through a whole processor and checks the MIDI that comes out, along
 * with the record that each step leaves in the keep-bars memory. A trie is written to bytes,
 * loaded and installed, and a block driver then runs the timeline and gathers note-ons with their
 * sample times. Steps without a list in the trie have no candidates, while a lone candidate leaves
 * nothing to chance. A playback start resets the engine, so tests that set its state first play a
 * block just before step 16. Between two runs a stopped block makes the next one a new start.
 */
#include "processor/emission/DensityRanks.h"
#include "processor/shell/OlvantoAudioProcessor.h"
#include "processor/parameters/ParameterIds.h"
#include "processor/scales/Scales.h"

#include "support/BlockDriver.h"
#include "support/ModelFixtures.h"
#include "support/ModelTestTries.h"
#include "support/EngineInspector.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

using namespace olvanto;

namespace
{
// 120 BPM at 48 kHz: one 16th step lasts 6000 samples.
constexpr int samplesPerStep = 6000;
// A step is not a whole number of blocks: step 1 falls 368 samples into the twelfth block. The
// first boundary after 0 that meets the start of a block is step 32, at sample 192000 = 375 * 512.
constexpr int blockSize = 512;

// Drum-model tokens: a duration code in bits 8-11 and the hit bits bd, sd, ch, oh, mt, cy below it.
constexpr std::uint32_t hit = 0x100;
constexpr std::uint32_t rest = 0x000;

constexpr int bdNote = 36, sdNote = 38, chNote = 42, ohNote = 46, mtNote = 47, cyNote = 49;

/** A note-on as it left the processor, at its sample counted from the start of the run. */
struct NoteOn
{
    juce::int64 time;
    int note;
    int velocity;
    int channel;

    // Velocity is left out, so two runs count as equal when times, notes and channels agree.
    bool operator== (const NoteOn& o) const { return time == o.time && note == o.note && channel == o.channel; }
};

// GoogleTest prints a NoteOn with this when a comparison fails; without it the message would show
// raw bytes.
std::ostream& operator<< (std::ostream& os, const NoteOn& n)
{
    return os << "@" << n.time << " note " << n.note << " vel " << n.velocity << " ch " << n.channel;
}

/** A trie whose only continuations are the step-position distributions: every step offers its own list. */
modelwriter::Node positionTrie (const std::map<int, std::vector<modelwriter::Entry>>& stepEntries)
{
    modelwriter::Node root;
    // A step missing from the map gets no node and so offers no candidates, which differs from
    // listing the rest token: the first leaves a record without a token, the second one with it.
    for (const auto& [step, entries] : stepEntries)
    {
        auto& node = root.path ({ test::positionToken (step) });
        for (const auto& e : entries)
            node.add (e.token, e.weight);
    }
    return root;
}

/** The same single token at every step of the bar. */
modelwriter::Node everyStep (std::uint32_t token)
{
    std::map<int, std::vector<modelwriter::Entry>> entries;
    // With a single candidate at each place the draw cannot change the outcome, whatever the seed.
    for (int s = 0; s < 16; ++s)
        entries[s] = { { 1.0f, token } };
    return positionTrie (entries);
}

/** A processor with a fixture model, played from the start of the timeline by a block driver. */
class StepGeneratorTest : public ::testing::Test
{
protected:
    OlvantoAudioProcessor processor;
    // Engine and driver both refer to the processor, so it has to be declared before them and is
    // destroyed after them.
    EngineInspector engine { processor.engine };
    test::BlockDriver driver { processor, 48000.0, blockSize };

    void SetUp() override
    {
        // Only the kits a test installs.
        for (auto& kit : processor.drumKits)
            kit = DrumKit();
    }

    void set (const juce::String& id, float plain) { processor.setParameterPlainValue (id, plain); }

    void useModel (const modelwriter::Node& root, int outputVoice, int inputVoice = drumsVoice)
    {
        // Model, voices and generation change under one lock, so a block cannot see the new model
        // with the old voices.
        const juce::ScopedLock lock (processor.modelLock);
        processor.currentModel = test::loadBytes (modelwriter::writeVersion1 (root));
        // An ASSERT in a helper leaves just the helper; the test that called it goes on.
        ASSERT_NE (processor.currentModel, nullptr);
        processor.currentModel->info.outputVoice = outputVoice;
        processor.currentModel->info.inputVoice = inputVoice;
        // The number announces the change to the engine, which then begins its histories anew.
        ++processor.modelGeneration;
    }

    /** Makes the first kit, the default "drumkit" choice, the given trie. */
    void useKit (const modelwriter::Node& root)
    {
        ASSERT_FALSE (processor.drumKits.empty());
        ASSERT_TRUE (loadDrumKitFromData (test::toBlock (modelwriter::writeKit (root, 0)), processor.drumKits[0]));
        // Clears the selection. Choice 0 may already be in force from an earlier step, and without
        // this the engine would see no change and keep working with what it took from the slot
        // before.
        engine.histories.selectKit (-1, nullptr);
    }

    /** Plays steps 16th steps from time 0 and answers the note-ons. The run stops one sample short of the
        next boundary, which the last block would otherwise report at its last sample. */
    std::vector<NoteOn> play (int steps)
    {
        // The run starts at time 0, so the times that the driver counts from the start of a run
        // are also times on the timeline.
        driver.playHead.timeInSamples = juce::int64 { 0 };
        driver.setPlaying (true);
        return noteOnsOf (driver.run ((juce::int64) steps * samplesPerStep - 1, blockSize));
    }

    /** Starts playing just before the bar line at step 16, so a test can set engine state after the
        playback-start reset and before the first generated step. */
    void startJustBeforeSecondBar()
    {
        // 16 * 6000 - 1000 is 95000, and the block ends at 95512, before the boundary at 96000.
        // The start of playback is thus over while no step has yet been generated.
        driver.playHead.timeInSamples = juce::int64 { 16 * samplesPerStep - 1000 };
        driver.setPlaying (true);
        driver.process (blockSize);
    }

    /** Plays on until the given absolute step has begun (and the next one has not). */
    std::vector<NoteOn> playThroughStep (juce::int64 step)
    {
        const auto start = *driver.playHead.timeInSamples;
        // For step 16 the end is 101999, one sample short of step 17. From 95512 that is a run of
        // 6487 samples.
        const auto end = (step + 1) * samplesPerStep - 1;
        auto events = driver.run (end - start, blockSize);
        for (auto& e : events)
            e.time += start;
        return noteOnsOf (events);
    }

    static std::vector<NoteOn> noteOnsOf (const std::vector<test::BlockDriver::TimedEvent>& events)
    {
        std::vector<NoteOn> notes;
        for (const auto& e : events)
        {
            const auto* raw = e.message.getRawData();
            // Any message with status 0x9n is taken, even at velocity 0. The low four bits count
            // channels from 0, so 0x99 is reported as channel 10.
            if ((raw[0] & 0xF0) == 0x90)
                notes.push_back ({ e.time, raw[1], raw[2], (raw[0] & 0x0F) + 1 });
        }
        return notes;
    }

    /** The notes that start at a step (whose boundary lies on sample step * 6000). */
    static std::set<int> notesAtStep (const std::vector<NoteOn>& notes, int step)
    {
        std::set<int> result;
        for (const auto& n : notes)
            if (n.time == (juce::int64) step * samplesPerStep)
                result.insert (n.note);
        return result;
    }
};
} // namespace

//==============================================================================
TEST_F (StepGeneratorTest, AKnownDrumTrieYieldsItsLanes)
{
    // The cases go through the six hit bits one by one, then combine them. Odd steps up to 11 have
    // no list at all, while 13 and 15 have one that leads to a rest.
    useModel (positionTrie ({ { 0, { { 1.0f, hit | 0x01 } } },
                              { 2, { { 1.0f, hit | 0x04 } } },
                              { 4, { { 1.0f, hit | 0x02 } } },
                              { 6, { { 1.0f, hit | 0x08 } } },
                              { 8, { { 1.0f, 0x111 } } }, // duration 1, bits 0 and 4: bd and mt
                              { 10, { { 1.0f, hit | 0x20 } } },
                              { 12, { { 1.0f, hit | 0x3F } } },
                              { 13, { { 1.0f, 0x03 } } },  // hit bits without a duration code: a rest
                              { 14, { { 1.0f, 0x2C3 } } }, // bits 6-7 mean nothing
                              { 15, { { 1.0f, rest } } } }),
              drumsVoice);

    const auto notes = play (16);
    const std::map<int, std::set<int>> expected {
        { 0, { bdNote } },
        { 2, { chNote } },
        { 4, { sdNote } },
        { 6, { ohNote } },
        { 8, { bdNote, mtNote } },
        { 10, { cyNote } },
        { 12, { bdNote, sdNote, chNote, ohNote, mtNote, cyNote } },
        { 14, { bdNote, sdNote } },
    };
    for (int s = 0; s < 16; ++s)
    {
        const auto it = expected.find (s);
        EXPECT_EQ (notesAtStep (notes, s), it == expected.end() ? std::set<int> {} : it->second) << "step " << s;
    }
    for (const auto& n : notes)
        EXPECT_EQ (n.channel, 10) << n;

    // The bar's record: every step looked up candidates; steps with a list chose a token.
    for (int s = 0; s < 16; ++s)
    {
        const auto& record = engine.keepBars.barStep (s);
        EXPECT_TRUE (record.hasContent) << s;
        // Steps 13 and 15 chose a token even though nothing sounds, so having a token says nothing
        // about having notes.
        const bool listed = s % 2 == 0 || s == 13 || s == 15;
        EXPECT_EQ (record.hasToken, listed) << s;
        EXPECT_EQ (record.tokenNote, -1) << s;
    }
    EXPECT_EQ (engine.keepBars.barStep (8).token, 0x111u);
    // Token bits and lanes are numbered differently: bit 4, the mid tom, is lane 5 in the hit
    // mask. The duration code 1 of 0x111 becomes a hold of one step.
    EXPECT_EQ (engine.keepBars.barStep (8).content.notes[0].hitMask, (1 << 0) | (1 << 5));
    EXPECT_EQ (engine.keepBars.barStep (8).content.holdLength, 1);
    EXPECT_EQ (engine.keepBars.barStep (13).content.noteCount, 0) << "a rest plays nothing";
    // 0x2C3 keeps its low six bits, which are 0x03: bass drum and snare. The 0xC0 above them
    // leaves no trace in the mask.
    EXPECT_EQ (engine.keepBars.barStep (14).content.notes[0].hitMask, (1 << 0) | (1 << 1));
}

TEST_F (StepGeneratorTest, HitsStartAtTheirStepsSampleOffsets)
{
    useModel (everyStep (hit | 0x01), drumsVoice);
    // The run ends before step 31, so it stays clear of step 32, where a boundary meets the start
    // of a block and would be reported one sample early.
    const auto notes = play (31);
    ASSERT_EQ (notes.size(), 31u);
    for (size_t k = 0; k < notes.size(); ++k)
        EXPECT_EQ (notes[k].time, (juce::int64) k * samplesPerStep) << notes[k];
}

TEST_F (StepGeneratorTest, DensityThinsEachLaneInRankOrder)
{
    useModel (everyStep (hit | 0x3F), drumsVoice);
    // The six drum classes of the model by their lane numbers. The gaps belong to lanes that these
    // tokens cannot address.
    const int lanes[] = { 0, 1, 2, 3, 5, 10 };
    std::map<int, std::set<int>> keptBefore;
    for (const float density : { 0.25f, 0.5f, 0.75f })
    {
        driver.setPlaying (false);
        driver.process (blockSize);
        set (ParameterIds::density, density);
        // Each run starts again at time 0, so the notes of the previous density would otherwise
        // lie in the same range and be counted again.
        processor.generatedNotes.clear();
        play (16);

        std::map<int, std::set<int>> kept;
        for (const auto& n : processor.generatedNotes.getNotesInRange (0.0, 16.0))
            kept[n.lane].insert ((int) n.start);
        for (const int lane : lanes)
        {
            std::set<int> expected;
            // A step survives when its rank in the lane's row is below the threshold for the
            // density. A higher density raises the threshold and can only add steps, which is why
            // the densities are tried in rising order.
            for (int s = 0; s < 16; ++s)
                if (densityRankTable[firstDrumLaneDensityRow + lane][s] < densityThreshold (density))
                    expected.insert (s);
            EXPECT_EQ (kept[lane], expected) << "lane " << lane << " density " << density;
            for (const int s : keptBefore[lane])
                EXPECT_EQ (kept[lane].count (s), 1u) << "a lower density keeps a subset, lane " << lane;
        }
        keptBefore = kept;
    }
}

TEST_F (StepGeneratorTest, ForceFourOnTheFloorPlaysKickAndSnareWhateverTheModelSays)
{
    // The two tries are silent for different reasons. A chosen rest leaves a token in the record,
    // an empty trie leaves none, and the forced beat must sound in both cases.
    const struct
    {
        const char* what;
        modelwriter::Node trie;
        bool hasToken;
    } cases[] = {
        { "a rest chosen at every step", everyStep (rest), true },
        { "no candidates at all", modelwriter::Node(), false },
    };
    for (const auto& c : cases)
    {
        driver.setPlaying (false);
        driver.process (blockSize);
        useModel (c.trie, drumsVoice);
        set (ParameterIds::fourfloor, 1.0f);
        // At density 0 the model's own hits would be thinned out. The forced hits are not subject
        // to it.
        set (ParameterIds::density, 0.0f);

        const auto notes = play (16);
        for (int s = 0; s < 16; ++s)
        {
            // The kick falls on steps 0, 4, 8 and 12, the snare on 4 and 12, where step modulo 8
            // is 4.
            std::set<int> expected;
            if (s % 4 == 0)
                expected.insert (bdNote);
            if (s % 8 == 4)
                expected.insert (sdNote);
            EXPECT_EQ (notesAtStep (notes, s), expected) << c.what << ", step " << s;
            EXPECT_TRUE (engine.keepBars.barStep (s).hasContent) << c.what;
            EXPECT_EQ (engine.keepBars.barStep (s).hasToken, c.hasToken) << c.what;
            EXPECT_EQ (engine.keepBars.barStep (s).content.noteCount, 0) << "forced hits are not content: " << c.what;
        }
    }
}

TEST_F (StepGeneratorTest, ForcedLanesJoinTheModelsHitsAndOnlyDrumOutputIsForced)
{
    useModel (everyStep (hit | 0x04), drumsVoice);
    set (ParameterIds::fourfloor, 1.0f);
    // Five steps are the shortest run that has a kick alone, an unforced step and a kick with a
    // snare. The model's closed hi-hat sounds throughout and merges with them.
    const auto notes = play (5);
    EXPECT_EQ (notesAtStep (notes, 0), (std::set<int> { bdNote, chNote }));
    EXPECT_EQ (notesAtStep (notes, 2), (std::set<int> { chNote }));
    EXPECT_EQ (notesAtStep (notes, 4), (std::set<int> { bdNote, sdNote, chNote }));

    driver.setPlaying (false);
    driver.process (blockSize);
    // An empty trie plays nothing by itself, so any note here would have to be a forced one.
    useModel (modelwriter::Node(), melodyVoice);
    EXPECT_TRUE (play (5).empty()) << "Force 4/4 means nothing to a melodic voice";
}

TEST_F (StepGeneratorTest, KitTokensCarryALevelPerLane)
{
    // Kit token 0x9: bd at level 1, sd at level 2; 0x39 adds ch at level 3.
    useModel (everyStep (hit | 0x3F), drumsVoice); // never used while the kit is there
    // Each lane takes two bits: 0x9 is binary 1001, level 1 in lane 0 and level 2 in lane 1. Steps
    // 1 and 3 have no list and stay silent, although the model offers six hits there, so the kit
    // does not fall back on the model.
    useKit (positionTrie ({ { 0, { { 1.0f, 0x9 } } }, { 2, { { 1.0f, 0x39 } } } }));
    set (ParameterIds::velocitylo, 10.0f);
    set (ParameterIds::velocitymid, 20.0f);
    set (ParameterIds::velocityhi, 30.0f);

    const auto notes = play (4);
    std::map<std::pair<int, int>, int> velocities; // (step, note) -> velocity
    // Whole division puts each note in the step whose span it falls in, and the map keeps one
    // velocity for each step and note.
    for (const auto& n : notes)
        velocities[{ (int) (n.time / samplesPerStep), n.note }] = n.velocity;
    const std::map<std::pair<int, int>, int> expected {
        { { 0, bdNote }, 10 }, { { 0, sdNote }, 20 }, { { 2, bdNote }, 10 },
        { { 2, sdNote }, 20 }, { { 2, chNote }, 30 },
    };
    EXPECT_EQ (velocities, expected);

    const auto& step0 = engine.keepBars.barStep (0);
    EXPECT_TRUE (step0.hasToken);
    EXPECT_EQ (step0.token, 0x9u);
    // The mask has lanes 0 and 1, and each velocity is the one set for its lane's level. Lane 2
    // was not hit, so it stays at 0.
    EXPECT_EQ (step0.content.notes[0].hitMask, 0x3);
    EXPECT_EQ (step0.content.laneVelocity[0], 10);
    EXPECT_EQ (step0.content.laneVelocity[1], 20);
    EXPECT_EQ (step0.content.laneVelocity[2], 0);
    EXPECT_FALSE (engine.keepBars.barStep (1).hasToken) << "the kit offers nothing at step 1";
}

TEST_F (StepGeneratorTest, DrumModelHitsTakeADrawnLevel)
{
    useModel (everyStep (hit | 0x3F), drumsVoice);
    set (ParameterIds::velocitylo, 10.0f);
    set (ParameterIds::velocitymid, 20.0f);
    set (ParameterIds::velocityhi, 30.0f);
    const auto notes = play (16);
    // Six hits at each of 16 steps, so nothing was thinned and the checks below see each lane.
    ASSERT_EQ (notes.size(), 16u * 6u);
    for (const auto& n : notes)
        EXPECT_TRUE (n.velocity == 10 || n.velocity == 20 || n.velocity == 30) << n;
    // One draw per step: all lanes of a step share it.
    for (size_t k = 0; k + 1 < notes.size(); ++k)
        if (notes[k].time == notes[k + 1].time)
        {
            // Neighbours with the same time belong to the same step. Comparing them in pairs is
            // enough, as equality carries through all six.
            EXPECT_EQ (notes[k].velocity, notes[k + 1].velocity) << notes[k];
        }
}

//==============================================================================
TEST_F (StepGeneratorTest, PitchedTokensDecodeAgainstTheReferenceNote)
{
    // Token 0x40E: interval code 14, duration code 4: two semitones above the reference, four steps.
    useModel (positionTrie ({ { 0, { { 1.0f, 0x40E } } } }), melodyVoice, bassVoice);
    // The reference note can be set only after playback has begun, since the reset at its start
    // would clear it.
    startJustBeforeSecondBar();
    engine.melodicVoice.setReferenceNote (60);
    playThroughStep (16);

    // The bar's record is addressed by the place in the bar, so step 16 is found at 0. The recent
    // steps below are asked for by the absolute step.
    const auto& record = engine.keepBars.barStep (0);
    ASSERT_TRUE (record.hasToken);
    EXPECT_EQ (record.token, 0x40Eu);
    // The interval is the low byte less 12: 14 - 12 = 2, so 60 becomes 62. The duration is the
    // code above it, 4.
    EXPECT_EQ (record.tokenNote, 62);
    EXPECT_EQ (record.content.noteCount, 1);
    EXPECT_EQ (record.content.holdLength, 4);
    EXPECT_EQ (record.content.notes[0].note, 62);
    EXPECT_EQ (record.content.notes[0].duration, 4);
    // A pitched note has no lanes, so its hit mask is empty and the note number alone says what
    // sounds.
    EXPECT_EQ (record.content.notes[0].hitMask, 0);
    EXPECT_EQ (engine.recentSteps.slot (16).step, 16);
    EXPECT_EQ (engine.recentSteps.slot (16).token, 0x40Eu);
    EXPECT_EQ (engine.recentSteps.slot (16).note, 62);
}

TEST_F (StepGeneratorTest, DurationsAreClampedIntoTheRangeEvenWhenItsEndsAreSwapped)
{
    // The minimum is above the maximum on purpose. The two are put in order first, so the range in
    // force is 2 to 4.
    set (ParameterIds::minduration, 4.0f);
    set (ParameterIds::maxduration, 2.0f);
    const struct
    {
        // Duration codes 1, 3 and 6 lie below, inside and above the range and become 2, 3 and 4.
        // The low byte 0x0C is an interval of 0, so the note stays on the reference.
        std::uint32_t token;
        int duration;
    } cases[] = { { 0x10C, 2 }, { 0x30C, 3 }, { 0x60C, 4 } };
    for (const auto& c : cases)
    {
        driver.setPlaying (false);
        driver.process (blockSize);
        useModel (positionTrie ({ { 0, { { 1.0f, c.token } } } }), bassVoice, bassVoice);
        startJustBeforeSecondBar();
        engine.melodicVoice.setReferenceNote (60);
        playThroughStep (16);
        EXPECT_EQ (engine.keepBars.barStep (0).content.notes[0].duration, c.duration) << std::hex << c.token;
        EXPECT_EQ (engine.keepBars.barStep (0).content.holdLength, c.duration) << std::hex << c.token;
        EXPECT_EQ (engine.keepBars.barStep (0).content.notes[0].note, 60);
    }
}

TEST_F (StepGeneratorTest, APitchedRestIsRecordedForTheRepeatShaping)
{
    // The duration code is 0, which makes it a rest even though the interval code 14 is there.
    useModel (positionTrie ({ { 0, { { 1.0f, 0x00E } } } }), melodyVoice, bassVoice);
    startJustBeforeSecondBar();
    engine.melodicVoice.setReferenceNote (60);
    EXPECT_TRUE (playThroughStep (16).empty());

    const auto& record = engine.keepBars.barStep (0);
    EXPECT_TRUE (record.hasToken);
    // The token is kept while its note is -1, so a chosen rest can be told from a step with no
    // choice, which has no token, and from a sounding one.
    EXPECT_EQ (record.tokenNote, -1);
    EXPECT_EQ (record.content.noteCount, 0);
    EXPECT_EQ (engine.recentSteps.slot (16).step, 16);
    EXPECT_EQ (engine.recentSteps.slot (16).token, 0x00Eu);
    EXPECT_EQ (engine.recentSteps.slot (16).note, -1);
}

TEST_F (StepGeneratorTest, AHeldNoteKeepsTheGeneratorQuietButNotTheForcedBeat)
{
    for (const int voice : { melodyVoice, drumsVoice })
    {
        driver.setPlaying (false);
        driver.process (blockSize);
        // Both voices offer a note at each step, so silence in the held steps can come only from
        // the hold.
        useModel (everyStep (voice == drumsVoice ? (hit | 0x04) : 0x10C), voice);
        set (ParameterIds::fourfloor, 1.0f);
        startJustBeforeSecondBar();
        // The end is exclusive: steps 16 to 19 stay quiet and step 20 is the first to generate
        // again. It is set after the start of playback, which would otherwise undo it.
        engine.melodicVoice.holdUntil (20);
        const auto notes = playThroughStep (20);

        for (int s = 0; s < 4; ++s)
        {
            EXPECT_FALSE (engine.keepBars.barStep (s).hasContent) << voice << " step " << s;
            EXPECT_FALSE (engine.keepBars.barStep (s).hasToken) << voice << " step " << s;
        }
        // Place 4 is step 20, where the hold has run out. For drums the model's closed hi-hat then
        // joins the forced kick and snare.
        EXPECT_TRUE (engine.keepBars.barStep (4).hasToken) << voice;
        if (voice == drumsVoice)
        {
            EXPECT_EQ (notesAtStep (notes, 16), (std::set<int> { bdNote })) << "forced hits still sound";
            EXPECT_EQ (notesAtStep (notes, 20), (std::set<int> { bdNote, sdNote, chNote }));
        }
    }
}

//==============================================================================
TEST_F (StepGeneratorTest, TheSameGrooveSeedPlaysTheSameHits)
{
    // Four equally likely lanes at every step.
    std::map<int, std::vector<modelwriter::Entry>> entries;
    for (int s = 0; s < 16; ++s)
        entries[s] = { { 0.25f, hit | 0x01 }, { 0.25f, hit | 0x02 }, { 0.25f, hit | 0x04 }, { 0.25f, hit | 0x08 } };
    const auto trie = positionTrie (entries);

    for (const float variation : { 0.0f, 0.3f, 1.0f })
    {
        std::map<std::int64_t, std::vector<NoteOn>> runs;
        // The first seed comes twice, so its second run is checked against the first. The third
        // run shows that another seed does lead elsewhere.
        for (const std::int64_t seed : { 1234, 1234, 98765 })
        {
            // A new processor for each run, so that nothing but the seed can make two runs alike.
            OlvantoAudioProcessor other;
            test::BlockDriver otherDriver { other, 48000.0, blockSize };
            for (auto& kit : other.drumKits)
                kit = DrumKit();
            {
                const juce::ScopedLock lock (other.modelLock);
                other.currentModel = test::loadBytes (modelwriter::writeVersion1 (trie));
                other.currentModel->info.outputVoice = drumsVoice;
            }
            other.setParameterPlainValue (ParameterIds::variation, variation);
            // Set before playing starts, as that is when the noise seeds and the sampler are
            // derived from it.
            other.grooveSeed = seed;
            otherDriver.setPlaying (true);
            const auto notes = noteOnsOf (otherDriver.run (32 * samplesPerStep - 1, blockSize));
            // Whichever lane wins, each of the 32 steps has one hit, so the runs differ in their
            // notes and not in their number.
            ASSERT_EQ (notes.size(), 32u) << variation;

            const auto previous = runs.find (seed);
            if (previous != runs.end())
            {
                EXPECT_EQ (notes, previous->second) << "variation " << variation;
            }
            runs[seed] = notes;
        }
        EXPECT_NE (runs[1234], runs[98765]) << "variation " << variation;
    }
}

TEST_F (StepGeneratorTest, NoiseSeedsRerollWithTheCubeOfVariation)
{
    useModel (everyStep (hit | 0x01), drumsVoice);
    const std::int64_t grooveSeed = 4242;
    processor.grooveSeed = grooveSeed;
    std::uint64_t derived[8];
    // Repeats the engine's derivation: eight 64-bit draws for the noise seeds, the ninth for the
    // sampler. The order matters, as a draw more or less would shift the rest.
    juce::Random source (grooveSeed);
    for (auto& s : derived)
        s = (std::uint64_t) source.nextInt64();
    const auto samplerSeed = source.nextInt64();

    // Below Variation 1 each step draws the re-roll test (and a new seed when it passes); at 1 it draws the
    // top-p choice instead. Either way 16 steps without re-rolls take 16 draws from the sampler stream.
    const struct
    {
        // A re-roll passes with the cube of this value as its chance: 0 at 0, and about 0.997 at
        // 0.999. Each of the eight seeds has two chances in 16 steps, so they should all change
        // there.
        float variation;
        int changed; // -1: every step position re-rolled at least once
    } cases[] = { { 0.0f, 0 }, { 1.0f, 0 }, { 0.999f, -1 } };
    for (const auto& c : cases)
    {
        driver.setPlaying (false);
        driver.process (blockSize);
        set (ParameterIds::variation, c.variation);
        // Starting to play derives the seeds afresh, so what the previous case changed does not
        // carry over.
        play (16);
        int changed = 0;
        for (int k = 0; k < 8; ++k)
            changed += engine.groove.stepNoiseSeed (k) != derived[k] ? 1 : 0;
        EXPECT_EQ (changed, c.changed < 0 ? 8 : c.changed) << c.variation;

        if (c.changed == 0)
        {
            // The sampler must stand exactly 16 draws past its seed. One draw too many or too few
            // in a step would make the next values differ.
            juce::Random expected (samplerSeed);
            for (int i = 0; i < 16; ++i)
                expected.nextInt();
            EXPECT_EQ (engine.groove.sampler().nextInt(), expected.nextInt()) << c.variation;
        }
    }
}

TEST_F (StepGeneratorTest, KeepBarsReplaysTheFirstBarWhenTheInputRepeats)
{
    std::map<int, std::vector<modelwriter::Entry>> entries;
    for (int s = 0; s < 16; ++s)
        entries[s] = { { 0.25f, hit | 0x01 }, { 0.25f, hit | 0x02 }, { 0.25f, hit | 0x04 }, { 0.25f, hit | 0x08 } };
    useModel (positionTrie (entries), drumsVoice);
    set (ParameterIds::variation, 1.0f); // every draw fresh, so only the memory can repeat a bar
    set (ParameterIds::keepbars, 1.0f);

    // A boundary on a block's first sample is reported at the last sample of the block before: count
    // each note at its nearest step.
    const auto notes = play (48);
    std::vector<std::pair<int, int>> bars[3];
    for (const auto& n : notes)
    {
        // Adding half a step rounds to the nearest one: a hit of step 32 reported at 191999 gives
        // 194999 / 6000 = 32, where plain division would give 31 and the wrong bar.
        const auto step = (int) ((n.time + samplesPerStep / 2) / samplesPerStep);
        bars[step / 16].push_back ({ step % 16, n.note });
    }
    ASSERT_EQ (bars[0].size(), 16u);
    EXPECT_EQ (bars[1], bars[0]);
    EXPECT_EQ (bars[2], bars[0]);
}

TEST_F (StepGeneratorTest, AStepAllocatesNothingButItsQueuedNoteOffs)
{
    useModel (everyStep (hit | 0x3F), drumsVoice);
    play (16); // the queue's own storage has grown to what a step needs
    // Drops the peak from the first bar, in which the queue was still growing, so the figure
    // covers the second bar alone.
    driver.mostBlockAllocations = 0;
    // The peak is taken per block, and a block of 512 samples can hold one step boundary at most,
    // so the bound below is that of a single step.
    driver.run (16 * samplesPerStep, blockSize);
    // Six lanes: one event holder per queued note-off, plus the queue's own array, which JUCE shrinks as the
    // queue drains and so grows again.
    EXPECT_LE (driver.mostBlockAllocations, 6 + 1);
}

TEST_F (StepGeneratorTest, ALongNoteHoldsTheGeneratorForItsDuration)
{
    useModel (everyStep (0x40C), melodyVoice, bassVoice); // four steps on the reference note
    // Nine steps reach the third note: a hold of four steps puts notes at 0, 4 and 8.
    const auto notes = play (9);

    std::vector<int> steps;
    for (const auto& n : notes)
        steps.push_back ((int) (n.time / samplesPerStep));
    EXPECT_EQ (steps, (std::vector<int> { 0, 4, 8 }));
    // Steps under a held note look up nothing, so their records are without content, not merely
    // without notes.
    for (int s = 0; s < 9; ++s)
        EXPECT_EQ (engine.keepBars.barStep (s).hasContent, s % 4 == 0) << s;
}

TEST_F (StepGeneratorTest, WithoutAReferenceNoteTheLineStartsMidRangeOnTheRootBelow)
{
    // The expected values follow from a range of 48 to 72, whose middle is 60. In D major the
    // nearest D at or below it is 50, while in C major 60 is itself the root.
    const struct
    {
        const char* what;
        int root;
        int mask;
        int expected;
    } cases[] = {
        { "chromatic: the middle of 48..72", 0, chromaticMask, 60 },
        { "D major: down to the D below", 2, rotateMask (2741, 2), 50 },
        { "C major: the middle is the root", 0, 2741, 60 },
    };
    for (const auto& c : cases)
    {
        driver.setPlaying (false);
        driver.process (blockSize);
        // 0x10C has an interval of 0, so the first note played is the starting note itself.
        useModel (positionTrie ({ { 0, { { 1.0f, 0x10C } } } }), melodyVoice, bassVoice);
        // Published while playback is stopped, so the scale is already in force when the first
        // step picks its starting note.
        processor.publishedScale.publish (c.root, c.mask);
        play (1);
        EXPECT_EQ (engine.keepBars.barStep (0).content.notes[0].note, c.expected) << c.what;
    }
}
