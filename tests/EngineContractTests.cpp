// The engine's formulas and the order of its steps, pinned by values worked out by hand.
//
// The hex and floating-point literals below were computed outside the product (the framework's 48-bit
// generator, the 64-bit FNV-1a step and SplitMix64 written out by hand), so a test fails when the engine
// drifts from its formula instead of agreeing with whatever the engine computes.
#include "processor/models/ModelLoader.h"
#include "processor/parameters/ParameterText.h"
#include "processor/shell/OlvantoAudioProcessor.h"
#include "processor/candidates/Sampling.h"
#include "processor/scales/Scales.h"

#include "support/BlockDriver.h"
#include "support/ModelFixtures.h"
#include "support/ModelTestTries.h"
#include "support/EngineHarness.h"
#include "support/EngineInspector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace olvanto;

namespace
{
constexpr std::uint64_t barHashBasis = BarSignature::hashBasis;
constexpr std::uint32_t start = Model::startToken;
constexpr int cMajor = 2741;

/** An engine without a processor, driven step by step. */
class EngineContract : public ::testing::Test
{
protected:
    test::EngineHarness harness;
    EngineInspector engine { harness.engine };
    juce::MidiBuffer midi;
    const Engine::Position position {};

    void set (const juce::String& id, float plain) { harness.setParameterPlainValue (id, plain); }

    void useModel (std::unique_ptr<Model> model) { harness.useModel (std::move (model)); }

    /** A model whose step-position fallback offers the same entries at every step. */
    static std::unique_ptr<Model> everyStepModel (const std::vector<modelwriter::Entry>& entries, int inputVoice,
                                                  int outputVoice)
    {
        modelwriter::Node root;
        for (int s = 0; s < 16; ++s)
        {
            auto& node = root.path ({ test::positionToken (s) });
            for (const auto& e : entries)
                node.add (e.token, e.weight);
        }
        auto model = test::loadBytes (modelwriter::writeVersion1 (root));
        model->info.inputVoice = inputVoice;
        model->info.outputVoice = outputVoice;
        return model;
    }

    /** Runs the step driver for an absolute step; the events count for the step that begins there. */
    void step (std::int64_t absoluteStep, std::vector<StepInput::Event> events = {}, const Model* model = nullptr)
    {
        for (const auto& e : events)
            engine.input.addToNextStep (e);
        const StepTiming timing { 0, absoluteStep, (int) (((absoluteStep % 16) + 16) % 16) };
        engine.processStep (model, position, midi, timing, 48000.0);
    }

    void generate (std::int64_t absoluteStep)
    {
        const StepTiming timing { 0, absoluteStep, (int) (((absoluteStep % 16) + 16) % 16) };
        engine.generateStep (harness.currentModel.get(), position, midi, timing, 48000.0);
    }

    void seedGroove (std::int64_t seed)
    {
        harness.grooveSeed = seed;
        engine.deriveRandomStreams();
    }
};

StepInput::Event noteOn (int note, int velocity = 100)
{
    return { true, note, velocity };
}
} // namespace

//==============================================================================
// Formulas

TEST_F (EngineContract, GrooveSeedDerivesTheEightNoiseSeedsAndTheSamplerStream)
{
    seedGroove (42);
    const std::uint64_t expected[8] = { 0x00f692ddb39e2befull, 0xebb7581287da010cull, 0x698013a68cb0837dull,
                                        0x3c8da010baa460c7ull, 0xfa57ec596d85d69eull, 0xf8af99420870c334ull,
                                        0xa252c17f9d001ed5ull, 0x71f192dd0ee72509ull };
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ (engine.groove.stepNoiseSeed (k), expected[k]) << k;
    EXPECT_EQ (engine.groove.sampler().getSeed(), (juce::int64) 0xe9188752ba7a839full);

    // A playback start derives the same streams again from the unchanged seed.
    engine.groove.rerollStepNoise (3, 1.0f);
    ASSERT_NE (engine.groove.stepNoiseSeed (3), expected[3]);
    engine.groove.sampler().setSeed (7);
    engine.resetForPlaybackStart();
    EXPECT_EQ (engine.groove.stepNoiseSeed (3), expected[3]);
    EXPECT_EQ (engine.groove.sampler().getSeed(), (juce::int64) 0xe9188752ba7a839full);
}

TEST_F (EngineContract, BarHashTakesInEveryClosedStepAndRestartsAtTheBarLine)
{
    // Drum input: bd (code 1) then sd (code 2) then a silent step; hash codes 0x101, 0x102, 0.
    step (0, { noteOn (36) });
    EXPECT_EQ (engine.barSignature.hash(), barHashBasis);
    step (1, { noteOn (38) });
    EXPECT_EQ (engine.barSignature.hash(), 0xaf62bf4c86000845ull);
    step (2);
    EXPECT_EQ (engine.barSignature.hash(), 0x04d45507b20fc1f2ull);
    step (3);
    EXPECT_EQ (engine.barSignature.hash(), 0x448e6f1390c68fe9ull);

    // The step that closes the bar is taken in before the bar line resets the hash.
    for (std::int64_t s = 4; s < 15; ++s)
        step (s);
    step (15, { noteOn (38) });
    step (16);
    EXPECT_EQ (engine.barSignature.hash(), barHashBasis);
    EXPECT_EQ (engine.barSignature.lastBarCode(), 0x102);

    // With the bar boundary off the new bar begins with the last code of the bar before.
    set ("barboundary", 0.0f);
    for (std::int64_t s = 17; s < 31; ++s)
        step (s);
    step (31, { noteOn (38) });
    step (32);
    EXPECT_EQ (engine.barSignature.hash(), 0xaf62be4c86000692ull);
}

TEST_F (EngineContract, MelodicInputHashesThePitchClassOfTheFirstNote)
{
    auto model = test::startOnlyModel (melodyVoice, bassVoice);
    step (0, { noteOn (74) }, model.get());
    step (1, {}, model.get());
    EXPECT_EQ (engine.barSignature.lastBarCode(), (74 % 12) + 2);
    EXPECT_EQ (engine.barSignature.current (0), 74 + 2);
    EXPECT_EQ (engine.barSignature.hash(), 0xaf63b84c8601af60ull);
}

TEST (GumbelNoise, MatchesSplitMix64WorkedOutByHand)
{
    EXPECT_DOUBLE_EQ (gumbelNoise (0, 0), 2.08684367696744);
    EXPECT_DOUBLE_EQ (gumbelNoise (0x0123456789ABCDEFull, 0x40E), 2.1883085287732986);
    EXPECT_DOUBLE_EQ (gumbelNoise (0xd3d91a6167129092ull, 0x101), 2.1740107552608423);
    EXPECT_DOUBLE_EQ (gumbelNoise (0xd3d91a6167129092ull, 0x103), -1.0738483128836385);
    // A draw near 0 (the 53-bit value 89778088467), where the half step that keeps u above 0 shows.
    EXPECT_DOUBLE_EQ (gumbelNoise (0, 34952), -2.4437542005780313);
}

TEST_F (EngineContract, SeededChoiceHashesTheBarAndTheStepSeed)
{
    // Four equal drum tokens; with groove seed 42 the noise of the bar-start hash picks 0x101, and after a
    // bar whose first step held a bd the noise of step 1 picks 0x101 again, although neither step seed alone
    // would (it gives 0x103 and 0x102).
    useModel (everyStepModel ({ { 1.0f, 0x100 }, { 1.0f, 0x101 }, { 1.0f, 0x102 }, { 1.0f, 0x103 } }, drumsVoice,
                              drumsVoice));
    set ("variation", 0.0001f); // seeded choice, and a re-roll chance of 1e-12
    seedGroove (42);

    engine.barSignature.reset();
    ASSERT_EQ (engine.barSignature.hash(), barHashBasis);
    generate (0);
    EXPECT_EQ (engine.keepBars.barStep (0).token, 0x101u);

    engine.barSignature.closeStep (0, true, 1, -1); // a bd at step 0
    ASSERT_EQ (engine.barSignature.hash(), 0xaf62bf4c86000845ull);
    generate (1);
    EXPECT_EQ (engine.keepBars.barStep (1).token, 0x101u);
}

TEST_F (EngineContract, VariationZeroHashesPitchedTokensByTheirDegreeFromTheInput)
{
    // Tokens for 60, 62, 64, 65 around the reference 60 (no lead note yet, chromatic, range 48..72).
    const std::vector<modelwriter::Entry> entries {
        { 1.0f, 0x10C }, { 1.0f, 0x10E }, { 1.0f, 0x110 }, { 1.0f, 0x111 }
    };
    useModel (everyStepModel (entries, drumsVoice, melodyVoice));
    set ("variation", 0.0f);
    set ("repeat", -1.0f);
    seedGroove (42);

    // Hashed by degree (60, 62, 64, 65 with no input note) the noise picks 60; hashed by the raw tokens
    // it would pick 0x111.
    generate (0);
    EXPECT_EQ (engine.keepBars.barStep (0).token, 0x10Cu);

    // Measured from the last input note 64 (degrees -4, -2, 0, 1) the noise picks 64.
    engine.resetForPlaybackStart();
    engine.input.addToNextStep ({ true, 64, 100 });
    engine.input.addToNextStep ({ false, 64, 0 });
    engine.input.beginStep();
    engine.input.encodeMelodicStep (0);
    engine.input.beginStep(); // the generated step itself hears nothing
    generate (0);
    EXPECT_EQ (engine.keepBars.barStep (0).token, 0x110u);
}

TEST_F (EngineContract, NoiseSeedOfAStepPositionIsRerolledWithProbabilityVariationCubed)
{
    useModel (everyStepModel ({ { 1.0f, 0x101 } }, drumsVoice, drumsVoice));
    seedGroove (42);
    const auto rerolls = [&] (float variation)
    {
        set ("variation", variation);
        constexpr int trials = 4000;
        int count = 0;
        for (int i = 0; i < trials; ++i)
        {
            const auto before = engine.groove.stepNoiseSeed (0);
            generate (16 * i);
            engine.melodicVoice.holdUntil (0);
            count += engine.groove.stepNoiseSeed (0) != before ? 1 : 0;
        }
        return (double) count / trials;
    };
    // 0.125 and 0.027 by V^3; V^2 would give 0.25 and 0.09.
    EXPECT_NEAR (rerolls (0.5f), 0.125, 0.03);
    EXPECT_NEAR (rerolls (0.3f), 0.027, 0.012);
    EXPECT_EQ (rerolls (0.0f), 0.0);
}

TEST_F (EngineContract, ScaleScoresAndDetectionNeverFindChromatic)
{
    // C, E and G weighted 4, 3 and 2 (total 9): C major scores 9 - 0 - 0.05 * 9 * 4 + 0.3 * 4 = 8.4.
    double weights[12] {};
    weights[0] = 4;
    weights[4] = 3;
    weights[7] = 2;
    EXPECT_DOUBLE_EQ (engine.scoreScale (weights, 0, cMajor), 8.4);
    // Chromatic: 9 - 0 - 0.05 * 9 * 9 + 1.2 = 6.15.
    EXPECT_DOUBLE_EQ (engine.scoreScale (weights, 0, 4095), 6.15);
    // D major (E and G in, C out, five tones unheard, D silent): 5 - 2 * 4 - 0.05 * 9 * 5 + 0 = -5.25.
    EXPECT_NEAR (engine.scoreScale (weights, 2, rotateMask (cMajor, 2)), -5.25, 1e-12);

    // Every pitch class equally heard: chromatic would score best, yet the finding is a seven-tone scale.
    double even[12];
    std::fill (std::begin (even), std::end (even), 1.0);
    int root = -1, mask = -1;
    ASSERT_TRUE (engine.detectScale (even, 0, 4095, root, mask));
    EXPECT_EQ (countScaleTones (mask), 7);
}

TEST_F (EngineContract, OutputCentreMovesTheReferenceWhenItOutweighsTheRootByAQuarter)
{
    // C major; over the last two bars G weighs 4 + 3 (steps 16 and 24) and C 2.5 + 2.5 (steps 20 and 28):
    // 7 is above 1.25 x 5, so the reference moves three scale steps up from G to C.
    harness.setScale (0, cMajor);
    engine.recentSteps.reset();
    engine.recentSteps.record (16, 0x100, 67);
    engine.recentSteps.record (24, 0x100, 67);
    engine.recentSteps.record (20, 0x100, 60);
    engine.recentSteps.record (28, 0x100, 60);
    engine.melodicVoice.setReferenceNote (67);
    engine.redetectRootFromOutput (40);
    EXPECT_EQ (engine.melodicVoice.getReferenceNote(), 72);

    // A C at step 28 held four steps weighs 2.5 + 1.5 more: 7 against 6.5 x 1.25 keeps the reference.
    engine.recentSteps.record (16, 0x100, 67);
    engine.recentSteps.record (24, 0x100, 67);
    engine.recentSteps.record (20, 0x100, 60);
    engine.recentSteps.record (28, 0x400, 60);
    engine.melodicVoice.setReferenceNote (67);
    engine.redetectRootFromOutput (40);
    EXPECT_EQ (engine.melodicVoice.getReferenceNote(), 67);

    // One G on the downbeat (4) against three one-step Cs on weak steps (3 x 1): G still leads the root
    // by more than a quarter, since a one-step note adds nothing for its length.
    engine.recentSteps.reset();
    engine.recentSteps.record (16, 0x100, 67);
    engine.recentSteps.record (17, 0x100, 60);
    engine.recentSteps.record (19, 0x100, 60);
    engine.recentSteps.record (21, 0x100, 60);
    engine.melodicVoice.setReferenceNote (67);
    engine.redetectRootFromOutput (40);
    EXPECT_EQ (engine.melodicVoice.getReferenceNote(), 72);
}

TEST_F (EngineContract, NextBarIsPredictedFromCommonEndingsOfAtMostEightBars)
{
    BarMemorySlot slots[KeepBarsMemory::numSlots] {};
    for (std::uint32_t id = 1; id <= 4; ++id)
    {
        slots[id - 1].id = id;
        slots[id - 1].lastUse = id;
    }
    constexpr int A = 1, B = 2, C = 3, D = 4;
    const auto predicted = [&] (const std::vector<int>& history)
    {
        const int slot = KeepBarsMemory::predictSlot (slots, history.data(), (int) history.size(), BarSignature {});
        return slot < 0 ? -1 : (int) slots[slot].id;
    };
    const auto repeated = [] (int id, int times) { return std::vector<int> ((size_t) times, id); };
    const auto join = [] (std::initializer_list<std::vector<int>> parts)
    {
        std::vector<int> all;
        for (const auto& p : parts)
            all.insert (all.end(), p.begin(), p.end());
        return all;
    };

    // B A^8 C B A^8 D A^8: the ending A^8 is matched in full twice; the later match (followed by D) wins
    // over the shorter, more recent ones inside the last run.
    EXPECT_EQ (predicted (join ({ { B }, repeated (A, 8), { C, B }, repeated (A, 8), { D }, repeated (A, 8) })), D);
    // B A^9 C B A^9: the first run would match ten bars, but only eight count, and the latest eight-bar
    // match (inside the last run, followed by A) wins.
    EXPECT_EQ (predicted (join ({ { B }, repeated (A, 9), { C, B }, repeated (A, 9) })), A);
}

//==============================================================================
// Order of the steps of processStep

TEST_F (EngineContract, ModelChangeRestartsTheHistoryBeforeTheClosedStepIsPushed)
{
    auto model = test::startOnlyModel (drumsVoice, bassVoice);
    step (0, { noteOn (36) }, model.get());
    step (1, {}, model.get());
    // Start token, then the model token of step 0: position class 0, code 1.
    EXPECT_EQ (engine.histories.modelHistory(), (std::vector<std::uint32_t> { start, 0x01 }));

    // A swap later restarts the history without the start token, before step 1 (class 1, code 2) goes in.
    step (2, { noteOn (38) }, model.get());
    ++harness.modelGeneration;
    step (3, {}, model.get());
    EXPECT_EQ (engine.histories.modelHistory(), (std::vector<std::uint32_t> { (2u << 6) | 0x02 }));
}

TEST_F (EngineContract, KitChangeEmptiesTheKitHistoryBeforeItIsRestarted)
{
    auto model = test::startOnlyModel (drumsVoice, drumsVoice);
    for (std::int64_t s = 0; s < 5; ++s)
        step (s, {}, model.get());
    ASSERT_EQ (engine.histories.kitHistory().size(), 5u);
    set ("drumkit", 2.0f);
    step (5, {}, model.get());
    EXPECT_EQ (engine.histories.kitHistory(), (std::vector<std::uint32_t> { start }));
}

TEST_F (EngineContract, ScaleDetectionAtTheBarLineSeesTheWeightsBeforeTheyDecay)
{
    // C, E and G weigh 9 in all: enough for a finding; after the decay (6.75) it would be too little.
    auto model = test::startOnlyModel (melodyVoice, bassVoice);
    set ("scalemode", (float) ScaleMode::autoDetect);
    engine.input.addPitchClassEvidence (0, 4);
    engine.input.addPitchClassEvidence (4, 3);
    engine.input.addPitchClassEvidence (7, 2);
    step (0, {}, model.get());
    EXPECT_NE (harness.currentScaleMask.load(), 4095);
    EXPECT_DOUBLE_EQ (engine.input.getPitchClassWeights()[0], 3.0);
}

//==============================================================================
// Order of the steps of generateStep

TEST_F (EngineContract, KeptBarIsReplayedEvenWhileANoteIsHeld)
{
    useModel (everyStepModel ({ { 1.0f, 0x40C } }, drumsVoice, melodyVoice));
    set ("keepbars", 1.0f);
    // A whole bar kept whose step 0 holds a two-step note.
    auto& kept = engine.keepBars.barStep (0);
    kept.hasContent = true;
    kept.content.holdLength = 2;
    kept.content.noteCount = 1;
    kept.content.notes[0] = { 67, 2, 90, 0 };
    for (int s = 0; s < 16; ++s)
        engine.keepBars.markStepRecorded (s);
    engine.keepBars.storeFinishedBar (true, engine.barSignature);
    ASSERT_EQ (engine.keepBars.slot (0).id, 1u);

    engine.melodicVoice.holdUntil (3); // a note chosen earlier still sounds
    generate (0);

    bool replayed = false;
    for (const auto metadata : midi)
        replayed = replayed || (metadata.getMessage().isNoteOn() && metadata.getMessage().getNoteNumber() == 67);
    EXPECT_TRUE (replayed);
}

TEST_F (EngineContract, StepWithoutCandidatesDrawsNothingFromTheSamplerStream)
{
    useModel (test::startOnlyModel (drumsVoice, drumsVoice)); // no position fallback: nothing at step 0
    set ("variation", 0.5f);
    seedGroove (42);
    const auto before = engine.groove.sampler().getSeed();
    generate (0);
    EXPECT_EQ (engine.groove.sampler().getSeed(), before);
    EXPECT_TRUE (engine.keepBars.barStep (0).hasContent);
    EXPECT_FALSE (engine.keepBars.barStep (0).hasToken);
}

//==============================================================================
// Lifecycle, chords, files

TEST_F (EngineContract, LeadNoteOnTheSeventhOfTheChordChoosesANewRoot)
{
    auto model = test::startOnlyModel (drumsVoice, melodyVoice);
    harness.setScale (0, cMajor);
    set ("maxpoly", 3.0f);
    set ("chordhold", 0.0f);
    engine.countBarLine(); // bar 0
    const StepTiming timing { 0, 0, 0 };

    const auto chordRootFor = [&] (int leadNote)
    {
        StepContent content;
        content.holdLength = 1;
        content.noteCount = 1;
        content.notes[0] = { leadNote, 1, 100, 0 };
        engine.buildChord (content, *model, midi, timing);
        return engine.melodicVoice.getChordRootDegree();
    };

    // C alone (row upper 0, lower absent): root 0 scores 0.5193.
    EXPECT_EQ (chordRootFor (60), 0);
    // G is the fifth of that chord: the root stays.
    EXPECT_EQ (chordRootFor (67), 0);
    // B would be its seventh: chosen anew among 6, 4, 2 (0.1042, 0.2865, 0.1693).
    EXPECT_EQ (chordRootFor (71), 4);
    // A is a sixth above G (odd): chosen anew among 5, 3, 1 (0.1804, 0.3027, 0.1611).
    EXPECT_EQ (chordRootFor (69), 3);
}

//==============================================================================
// What the host's calls do

/** A processor without a catalog, for what the host's calls do to the engine. */
class ProcessorContract : public ::testing::Test
{
protected:
    OlvantoAudioProcessor processor { std::vector<ModelInfo> {} };
    EngineInspector engine { processor.engine };
};

TEST_F (ProcessorContract, PrepareToPlayForgetsThePlayingStateAndTheQueue)
{
    test::BlockDriver driver { processor, 48000.0, 512 };
    driver.setPlaying (true);
    driver.process (512);
    ASSERT_TRUE (processor.wasPlayingLastBlock());
    engine.queueEvent (juce::MidiMessage::noteOff (1, 60), 9000.0);
    processor.prepareToPlay (48000.0, 512);
    EXPECT_FALSE (processor.wasPlayingLastBlock());
    EXPECT_EQ (engine.getNumQueuedEvents(), 0);
}

TEST_F (ProcessorContract, ExportedFileIsFormatOneWithOneTrackAt480Ticks)
{
    NoteHistory::Note note;
    note.start = 3;
    note.length = 1;
    note.note = 60;
    note.velocity = 100;
    note.channel = 1;
    processor.generatedNotes.addNote (note);
    const auto path = processor.exportMidiToTempFile();
    ASSERT_TRUE (path.isNotEmpty());
    juce::MemoryBlock bytes;
    ASSERT_TRUE (juce::File (path).loadFileAsData (bytes));
    ASSERT_GE (bytes.getSize(), 14u);
    const auto* b = static_cast<const juce::uint8*> (bytes.getData());
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) b, 4), "MThd");
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (b + 4), 6u);
    EXPECT_EQ (juce::ByteOrder::bigEndianShort (b + 8), 1);  // format 1
    EXPECT_EQ (juce::ByteOrder::bigEndianShort (b + 10), 1); // one track
    EXPECT_EQ (juce::ByteOrder::bigEndianShort (b + 12), 480);
}

TEST (DrumKitHeader, FlagBitZeroAndVersionFourOnly)
{
    modelwriter::Node root;
    struct Case
    {
        std::uint8_t flags;
        std::uint32_t version;
        bool loads;
        bool folds;
    };
    const Case cases[] = { { 0x00, 4, true, false },  { 0x01, 4, true, true },  { 0xFF, 4, true, true },
                           { 0xFE, 4, true, false },  { 0x02, 4, true, false }, { 0x01, 3, false, false },
                           { 0x01, 5, false, false }, { 0x01, 0, false, false } };
    for (const auto& c : cases)
    {
        DrumKit kit;
        const bool loaded = loadDrumKitFromData (test::toBlock (modelwriter::writeKit (root, c.flags, c.version)), kit);
        EXPECT_EQ (loaded, c.loads) << "flags " << (int) c.flags << " version " << c.version;
        if (loaded)
        {
            EXPECT_EQ (kit.foldsVelocity, c.folds) << "flags " << (int) c.flags;
        }
    }
}

TEST (RawModelForm, AnyNonZeroChildrenByteMeansChildren)
{
    modelwriter::Node root;
    root.add (0x0101, 1.0f);
    root.path ({ 5 }).add (0x0102, 1.0f);
    for (const std::uint8_t flag : std::initializer_list<std::uint8_t> { 0x01, 0x02, 0x80, 0xFF })
    {
        auto bytes = modelwriter::writeRaw (root);
        ASSERT_NE (bytes[5], 0);
        bytes[5] = flag;
        const auto model = test::loadBytes (bytes);
        ASSERT_NE (model, nullptr) << (int) flag;
        const auto* packedRoot = reinterpret_cast<const TrieNode*> (model->root);
        ASSERT_TRUE (packedRoot->hasChildren()) << (int) flag;
        EXPECT_EQ (packedRoot->getFirstChild()->getToken(), 5u) << (int) flag;
    }
}

/** Whether this process has the file open right now (any of its descriptors names it). */
bool isOpenInThisProcess (const std::filesystem::path& file)
{
    std::error_code error;
    for (std::filesystem::directory_iterator fd ("/proc/self/fd", error), end; ! error && fd != end;
         fd.increment (error))
    {
        std::error_code linkError;
        if (std::filesystem::read_symlink (fd->path(), linkError) == file)
            return true;
    }
    return false;
}

TEST (ModelSwap, NoFileIsReadWhileTheModelLockIsHeld)
{
    // Model files are opened only as regular files, so the read cannot be held up: a watcher thread looks
    // at the lock whenever the file is open, and the model is swapped in until the watcher has seen the
    // file open. Lock held and file still open after the look means the lock was taken during the read.
    const test::TemporaryFolder folder;
    const auto modelFile = folder.folder.getChildFile ("drums_bass.bin");
    modelwriter::SyntheticShape shape;
    shape.depth = 3;
    shape.fanout = 24;
    shape.entriesPerNode = 63;
    ASSERT_TRUE (modelwriter::writeFile (modelFile.getFullPathName().toStdString(),
                                         modelwriter::writeVersion1 (modelwriter::makeSyntheticTrie (shape, 7))));
    const std::filesystem::path modelPath (modelFile.getFullPathName().toStdString());

    ModelInfo absent;
    absent.file = folder.folder.getChildFile ("drums_drums.bin").getFullPathName();
    ModelInfo large;
    large.file = modelFile.getFullPathName();
    large.outputVoice = bassVoice;
    OlvantoAudioProcessor processor ({ absent, large });

    std::atomic<bool> done { false };
    std::atomic<int> looksWhileOpen { 0 };
    std::atomic<int> heldWhileOpen { 0 };
    std::thread watcher (
        [&]
        {
            while (! done)
            {
                if (! isOpenInThisProcess (modelPath))
                    continue;
                ++looksWhileOpen;
                if (processor.modelLock.tryEnter())
                    processor.modelLock.exit();
                else if (isOpenInThisProcess (modelPath))
                    ++heldWhileOpen;
            }
        });
    for (int swap = 0; swap < 400 && looksWhileOpen.load() < 3; ++swap)
    {
        processor.selectModel (0);
        processor.selectModel (1);
    }
    done = true;
    watcher.join();
    ASSERT_GE (looksWhileOpen.load(), 3);
    EXPECT_EQ (heldWhileOpen.load(), 0);
}
