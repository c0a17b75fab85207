/*
 * Runs the engine one absolute step at a time, without audio blocks except in one test, and checks
 * the state that each call leaves behind. The base fixture queues note events, counts a bar line
 * on multiples of 16 and then calls processStep. What a step heard is filed when the following
 * step runs, so many tests run one step further than the one they ask about. Model, kit and
 * parameter changes are made between two calls and show up in the next one. The derived fixture at
 * the end leaves the bar count out and sets evidence, reference note and kept bars by hand just
 * before the step it examines.
 */
#include "processor/shell/OlvantoAudioProcessor.h"
#include "processor/parameters/ParameterIds.h"
#include "processor/parameters/ParameterText.h"
#include "processor/scales/Scales.h"

#include "support/AllocationCounter.h"
#include "support/BlockDriver.h"
#include "support/EngineHarness.h"
#include "support/ModelFixtures.h"
#include "support/EngineInspector.h"

#include <gtest/gtest.h>

#include <vector>

using namespace olvanto;

namespace
{
// The tests rebuild the bar hash by hand from these two: starting at the basis, a closed step with
// code c turns it into (hash ^ (c + 1)) * prime. Silence has code 0 and so still changes the hash.
constexpr std::uint64_t basis = BarSignature::hashBasis;
constexpr std::uint64_t prime = BarSignature::hashPrime;

/** An engine at the start of a performance whose steps are run one call at a time. */
class StepDriverTest : public ::testing::Test
{
protected:
    olvanto::test::EngineHarness harness;
    // Wraps the harness's engine, so it must stay below the harness: members are constructed in
    // the order of their declaration.
    EngineInspector engine { harness.engine };
    std::unique_ptr<Model> model = test::startOnlyModel (drumsVoice, drumsVoice);
    juce::MidiBuffer midiOut;

    void SetUp() override { engine.resetForPlaybackStart(); }

    void set (const juce::String& id, float plain) { harness.setParameterPlainValue (id, plain); }

    /** Runs the step driver for the absolute step; input is what the step itself hears. */
    void runStep (juce::int64 step, std::initializer_list<StepInput::Event> input = {}, const Model* m = nullptr)
    {
        // The events are queued before processStep, which makes them the input of this step and
        // not of the one after it.
        for (const auto& event : input)
            engine.input.addToNextStep (event);
        // The bar is counted here and not by processStep. It has to happen first, or the bar gate
        // would still judge step 16 by the bar that has just ended.
        if (step % 16 == 0)
            engine.countBarLine();
        // The remainder of a negative step is negative in C++, hence the second modulo: step -1
        // gives -1 + 16 = 15, the last place of the bar before.
        const StepTiming timing { 0, step, (int) (((step % 16) + 16) % 16) };
        engine.processStep (m, {}, midiOut, timing, 48000.0);
    }

    void runModelStep (juce::int64 step, std::initializer_list<StepInput::Event> input = {})
    {
        // The model is read at the moment of the call, so a test may replace the fixture's model
        // before its first step.
        runStep (step, input, model.get());
    }

    /** Melodic input: one encodeStepInput over the given events. */
    int encode (std::initializer_list<StepInput::Event> events, int stepInBar = 1)
    {
        for (const auto& event : events)
            engine.input.addToNextStep (event);
        // beginStep makes the queued events those of the current step, so it has to come between
        // queueing and encoding. Nothing is closed here: signatures, histories and the bar hash
        // stay as they were.
        engine.input.beginStep();
        // The false asks for the melodic code, an interval or silence. With true the same call
        // answers a mask of drum classes.
        return engine.encodeStepInput (stepInBar, false);
    }
};

StepInput::Event on (int note, int velocity = 100)
{
    return { true, note, velocity };
}

StepInput::Event off (int note)
{
    return { false, note, 0 };
}
} // namespace

//==============================================================================
TEST_F (StepDriverTest, MelodicIntervalsAreFoldedIntoAnOctaveEitherWay)
{
    // Intervals beyond an octave lose whole octaves until they lie in -12..12, keeping their
    // direction. 60 to 85 is 25, less 24 is 1; 60 to 84 is 24, which stops at 12 and does not go
    // on to 0; 0 to 127 is 127 - 120 = 7. A last note of -1 stands for no note heard yet.
    const struct
    {
        int last;
        int note;
        int interval;
    } cases[] = {
        { 47, 60, 1 }, // a rise of 13 reads as a rise of 1
        { -1, 60, 0 }, // the first note of a performance
        { 60, 72, 12 },  { 60, 48, -12 }, { 60, 47, -1 }, { 60, 84, 12 }, { 60, 85, 1 },
        { 60, 36, -12 }, { 60, 35, -1 },  { 0, 127, 7 },  { 127, 0, -7 },
    };
    for (const auto& c : cases)
    {
        // Without the reset the note of the previous case would be the last note of this one, and
        // the -1 case would not be a first note at all.
        engine.input.reset();
        if (c.last >= 0)
            encode ({ on (c.last), off (c.last) }); // heard and let go: the last note, nothing held
        // The code is the interval plus 13, so -12..12 becomes 1..25 and 0 stays free for silence.
        EXPECT_EQ (encode ({ on (c.note) }), c.interval + 13) << c.last << " to " << c.note;
        EXPECT_EQ (engine.input.getLastInputInterval(), c.interval);
        EXPECT_EQ (engine.input.getLastInputNote(), c.note);
        EXPECT_EQ (engine.input.getStepFirstNote(), c.note);
    }
}

TEST_F (StepDriverTest, HeldNotesRepeatTheIntervalAndReleasingEveryNoteIsSilence)
{
    // 47 is released at once so that nothing sounds when 60 arrives. The rise of 13 folds to 1,
    // which gives code 14.
    encode ({ on (47), off (47) });
    EXPECT_EQ (encode ({ on (60) }), 14);
    EXPECT_EQ (encode ({}), 14) << "only the held note";
    // The repeated code comes from a held note, not from a new one, so the step has no first note
    // even though it is not silent.
    EXPECT_EQ (engine.input.getStepFirstNote(), -1);

    // 64 is measured from 60: 4 + 13 = 17. Once 64 is gone the held 60 repeats this latest
    // interval; it is not measured again.
    EXPECT_EQ (encode ({ on (64), off (64) }), 17) << "a note-on counts even when released in the same step";
    EXPECT_EQ (encode ({ off (64) }), 17) << "60 is still held";
    EXPECT_EQ (encode ({ off (60) }), 0) << "every sounding note released";
    EXPECT_EQ (encode ({}), 0) << "nothing sounds";
    // Silence does not forget the last note, so the next note-on would be measured from 64.
    EXPECT_EQ (engine.input.getLastInputNote(), 64);
    EXPECT_TRUE (engine.input.getHeldInputNotes().none());
}

TEST_F (StepDriverTest, PitchClassEvidenceComesFromNoteOnsByMetreAndFromHeldNotes)
{
    // At step 0 a note-on weighs 4, so the two Ds, an octave apart, make 8. Notes that start in a
    // step do not also count as held in it, or the sum would be 9.
    encode ({ on (62), on (74) }, 0);
    EXPECT_DOUBLE_EQ (engine.input.getPitchClassWeights()[2], 8.0);
    encode ({}, 5);
    EXPECT_DOUBLE_EQ (engine.input.getPitchClassWeights()[2], 9.0) << "two held notes of the class, half each";
    // 62 ends in this step and adds nothing, while 74 is still held and adds its half: 9 + 0.5.
    // The new 67 gets the weight of a note-on in the middle of the bar, 3.
    encode ({ off (62), on (67) }, 8);
    EXPECT_DOUBLE_EQ (engine.input.getPitchClassWeights()[2], 9.5);
    EXPECT_DOUBLE_EQ (engine.input.getPitchClassWeights()[7], 3.0);
}

TEST_F (StepDriverTest, EvidenceCountsNoteOnsAtBothEndsOfTheKeyboard)
{
    // The two extreme notes check the bounds of the note range: 127 is 10 * 12 + 7 and falls in
    // class 7, 0 falls in class 0.
    encode ({ on (127), on (0) }, 8);
    EXPECT_DOUBLE_EQ (engine.input.getPitchClassWeights()[7], 3.0) << "127 is a G";
    EXPECT_DOUBLE_EQ (engine.input.getPitchClassWeights()[0], 3.0);
    encode ({}, 9);
    EXPECT_DOUBLE_EQ (engine.input.getPitchClassWeights()[7], 3.5) << "held through the step";
}

TEST_F (StepDriverTest, DrumClassesAndTheirThresholds)
{
    // A class of -1 means that the note is no drum the engine listens to. The cases sit on the
    // edges of the accepted range, 35 and 82, and just outside it, where the bit has to be 0 and
    // not a shift by -1.
    const struct
    {
        int note;
        int drumClass;
    } cases[] = { { 34, -1 }, { 35, 0 }, { 36, 0 }, { 38, 1 }, { 41, 4 },  { 42, 2 }, { 46, 3 },
                  { 49, 5 },  { 59, 5 }, { 60, 4 }, { 82, 2 }, { 83, -1 }, { 0, -1 }, { 127, -1 } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (engine.drumClassForNote (c.note), c.drumClass) << c.note;
        EXPECT_EQ (engine.drumClassBit (c.note, 1), c.drumClass < 0 ? 0 : 1 << c.drumClass) << c.note;
    }

    // This parameter sets the threshold that applies to note 41. The comparison is strict: 40
    // fails against 40, 41 passes.
    set (juce::String (ParameterIds::minvelPrefix) + "pc1", 40.0f);
    EXPECT_EQ (engine.drumClassBit (41, 40), 0) << "the velocity must be above the threshold";
    EXPECT_EQ (engine.drumClassBit (41, 41), 1 << 4);
    EXPECT_EQ (engine.drumClassBit (36, 0), 0) << "a threshold of 0 still needs a velocity";

    // Three of the six events count. 34 has no class, the note-off of 38 is no hit, and 41 at
    // velocity 30 stays under the threshold of 40 set above. That leaves classes 0, 5 and 2, a
    // mask of 1 + 32 + 4 = 37.
    for (const auto& event : { on (34), on (36), off (38), on (41, 30), on (49), on (42) })
        engine.input.addToNextStep (event);
    engine.input.beginStep();
    EXPECT_EQ (engine.encodeStepInput (0, true), (1 << 0) | (1 << 5) | (1 << 2));
}

TEST_F (StepDriverTest, TokenLayouts)
{
    // Position tokens count from one above 0x1000000: place 0 ends in 1 and place 15 in 0x10,
    // which is 16.
    EXPECT_EQ (vorn::tokens::positionToken (0), 0x1000001u);
    EXPECT_EQ (vorn::tokens::positionToken (15), 0x1000010u);

    // A kit token holds two bits of level for each lane, here lane 0 at level 1 and lane 10 at
    // level 3. The history form adds the step modulo 4 in bits 22 and 23: step 7 gives 3.
    EXPECT_EQ (engine.histories.makeKitHistoryToken (0x1 | (0x3 << 20), 7), 0x1u | (0x3u << 20) | (3u << 22));
    DrumKit foldingKit;
    // With folding, a lane that sounds is written at level 2 whatever its level was: 1, 2 and 3 in
    // lanes 0, 1 and 10 become 2, 2 and 2. The history then tells which lanes played, but not how
    // loud.
    foldingKit.foldsVelocity = true;
    engine.histories.selectKit (0, &foldingKit);
    EXPECT_EQ (engine.histories.makeKitHistoryToken (0x1 | (0x2 << 2) | (0x3 << 20), 5),
               0x2u | (0x2u << 2) | (0x2u << 20) | (1u << 22));
    // An empty step on a beat is the plain value 0, as 4 modulo 4 adds no position bits either.
    EXPECT_EQ (engine.histories.makeKitHistoryToken (0, 4), 0u);

    // The input code takes the low six bits and the step modulo 4 goes above them: step 6 gives 2,
    // so the token is 2 * 64 + 14 = 142.
    EXPECT_EQ (model->makeContextToken (14, 6), (2u << 6) | 14u);
}

TEST_F (StepDriverTest, HistoriesDropTheirOlderHalfInsteadOfGrowing)
{
    std::vector<std::uint32_t> history;
    // Reserved in advance so that the first 64 pushes fill the storage without moving it. The next
    // push is then the first that meets a full history.
    history.reserve (64);
    const auto* storage = history.data();
    for (std::uint32_t t = 0; t < 64; ++t)
        TokenHistories::pushHistoryToken (history, t);
    EXPECT_EQ (history.size(), 64u);

    // Counting starts here, after the reserve, so it covers the single push that has to make room.
    test::ScopedAllocationCount allocations;
    TokenHistories::pushHistoryToken (history, 64);
    EXPECT_EQ (allocations.count(), 0);
    // The push drops the oldest 32 entries and then appends: 32 to 63 remain, plus the new 64,
    // which makes 33. The unchanged data pointer shows that the entries were moved down within the
    // same storage.
    ASSERT_EQ (history.size(), 33u);
    EXPECT_EQ (history.front(), 32u);
    EXPECT_EQ (history.back(), 64u);
    EXPECT_EQ (history.data(), storage);
}

//==============================================================================
TEST_F (StepDriverTest, ClosedStepsFillTheSignatureAndTheBarHash)
{
    // 36 is class 0 and sets bit 0, while 34 has no class and adds nothing. A step with a hit also
    // carries 0x100, which makes 0x101; a silent one is 0.
    runStep (0, { on (36), on (34) });
    // Step 0 is closed by this call. Until then its notes are in neither the signature nor the
    // hash.
    runStep (1);
    EXPECT_EQ (engine.barSignature.current (0), 0x101);
    EXPECT_TRUE (engine.barSignature.started());
    std::uint64_t hash = (basis ^ (0x101 + 1)) * prime;
    EXPECT_EQ (engine.barSignature.hash(), hash);

    runStep (2, { on (34) });
    runStep (3);
    EXPECT_EQ (engine.barSignature.current (1), 0);
    EXPECT_EQ (engine.barSignature.current (2), 0) << "a note without a class is silence";
    // Steps 1 and 2 are both silent, and each mixes in 0 + 1. Because silence counts, the same hit
    // at another place of the bar leads to another hash.
    hash = (hash ^ 1) * prime;
    hash = (hash ^ 1) * prime;
    EXPECT_EQ (engine.barSignature.hash(), hash);
    // Step 3 is the one now running. It is reported as the current step, although signature and
    // hash reach only to step 2.
    EXPECT_EQ (harness.currentStep.load(), 3);
    EXPECT_EQ (engine.getStepIndex(), 3);
    EXPECT_DOUBLE_EQ (harness.inputNotes.lastPosition.load(), 3.0);
}

TEST_F (StepDriverTest, MelodicSignatureKeepsThePitchAndTheHashOnlyItsClass)
{
    // The voice of the model's input decides how steps are encoded, so the melodic model has to be
    // in place before the first step runs.
    model = test::startOnlyModel (melodyVoice, bassVoice);
    runModelStep (0, { on (62) });
    runModelStep (1);
    runModelStep (2, { off (62) });
    runModelStep (3);
    // A new note is stored as its number plus 2, as 0 and 1 are taken by silence and by a held
    // note: 62 becomes 64.
    EXPECT_EQ (engine.barSignature.current (0), 64);
    EXPECT_EQ (engine.barSignature.current (1), 1) << "held";
    EXPECT_EQ (engine.barSignature.current (2), 0) << "released";
    // The hash takes the pitch class in place of the note: 62 modulo 12 is 2, plus 2 for the code,
    // plus 1 for the mixing. The same line an octave higher has the same hash but another
    // signature.
    std::uint64_t hash = (basis ^ (2 + 2 + 1)) * prime;
    hash = (hash ^ 2) * prime;
    hash = (hash ^ 1) * prime;
    EXPECT_EQ (engine.barSignature.hash(), hash);
}

TEST_F (StepDriverTest, TheBarLineTurnsSignaturesHashAndEvidenceOver)
{
    for (const bool barBoundary : { true, false })
    {
        engine.resetForPlaybackStart();
        set (ParameterIds::barboundary, barBoundary ? 1.0f : 0.0f);
        // Only the last step of the bar has a hit. Step 16 must therefore close step 15 before it
        // turns the bar over, or the hit would land in the new bar.
        for (juce::int64 step = 0; step < 16; ++step)
            runStep (step, step == 15 ? std::initializer_list<StepInput::Event> { on (38) }
                                      : std::initializer_list<StepInput::Event> {});
        // Added by hand to pitch class 3, which nothing else in this test feeds, so that the decay
        // can be read off exactly: 4 * 0.75 = 3.
        engine.input.addPitchClassEvidence (3, 4.0);
        runStep (16);
        EXPECT_EQ (engine.barSignature.previous (15), 0x102) << barBoundary;
        EXPECT_TRUE (engine.barSignature.previousValid());
        EXPECT_EQ (engine.barSignature.current (15), 0);
        EXPECT_EQ (engine.barSignature.lastBarCode(), 0x102);
        // With bar boundaries the new bar hashes from the bare basis. Without them it starts from
        // the last code of the old bar, so what went before still has an influence.
        EXPECT_EQ (engine.barSignature.hash(), barBoundary ? basis : ((0x102 + 1) ^ basis) * prime) << barBoundary;
        EXPECT_DOUBLE_EQ (engine.input.getPitchClassWeights()[3], 3.0);
    }
}

//==============================================================================
TEST_F (StepDriverTest, ModelSwapBeforeTheSecondStepBeginsWithTheStartTokenAgain)
{
    runModelStep (0, { on (36) });
    EXPECT_EQ (engine.histories.modelHistory(), std::vector<std::uint32_t> { Model::startToken });

    // The generation number alone announces a swap; the model itself stays the same object here.
    ++harness.modelGeneration;
    runModelStep (1);
    // Class 0 was hit at step 0, so the context token is made of input code 1 and position 0. It
    // follows the new start token because step 0 closes after the swap is noticed.
    const auto kick = model->makeContextToken (1, 0);
    EXPECT_EQ (engine.histories.modelHistory(), (std::vector<std::uint32_t> { Model::startToken, kick }));

    ++harness.modelGeneration;
    // This swap comes when two steps have gone by, so the history holds just the token of step 1,
    // a silent step at position 1.
    runModelStep (2);
    EXPECT_EQ (engine.histories.modelHistory(), std::vector<std::uint32_t> { model->makeContextToken (0, 1) })
        << "later the new history starts without it";
    EXPECT_EQ (engine.keepBars.modelGeneration(), harness.modelGeneration.load());
}

TEST_F (StepDriverTest, WithoutAModelStepsCloseButNoTokenIsPushed)
{
    // One step with a model puts the start token into both histories. The two calls after it close
    // steps 0 and 1 in the signature without adding to either history.
    runModelStep (0);
    runStep (1, { on (36) });
    runStep (2);
    EXPECT_EQ (engine.histories.modelHistory().size(), 1u);
    EXPECT_EQ (engine.histories.kitHistory(), std::vector<std::uint32_t> { Model::startToken });
    EXPECT_EQ (engine.barSignature.current (1), 0x101);
    EXPECT_TRUE (engine.histories.isStartTokenPending());
}

TEST_F (StepDriverTest, KitTokensArePushedWhenTheirStepCloses)
{
    runModelStep (0);
    // Stands in for a choice the generator made at step 0: lane 0 at level 3 and lane 2 at level
    // 1. Step 0 has no position bits to add, so the same value appears in the history once the
    // step closes.
    engine.histories.setPendingKitToken (0x3 | (0x1 << 4));
    runModelStep (1);
    EXPECT_EQ (engine.histories.pendingKitToken(), 0u);
    EXPECT_EQ (engine.histories.kitHistory(), (std::vector<std::uint32_t> { Model::startToken, 0x3u | (0x1u << 4) }));
}

TEST_F (StepDriverTest, WithBarBoundaryEveryBarStartsTheKitHistoryAfresh)
{
    set (ParameterIds::barboundary, 1.0f);
    // Steps 0 to 48 cover three bars and the bar line after them. Inside a bar the history holds
    // the start token and one token for each closed step: at place 5 that is 1 + 5 = 6.
    for (juce::int64 step = 0; step < 49; ++step)
    {
        runModelStep (step, { on (step % 3 == 0 ? 36 : 42) });
        if (step % 16 == 0)
            EXPECT_EQ (engine.histories.kitHistory(), std::vector<std::uint32_t> { Model::startToken }) << step;
        else
            EXPECT_EQ (engine.histories.kitHistory().size(), (size_t) (step % 16) + 1) << step;
    }
}

TEST_F (StepDriverTest, WithoutBarBoundaryTheKitHistoryRestartsWhereTheInputDeparts)
{
    set (ParameterIds::barboundary, 0.0f);
    auto inputOf = [] (juce::int64 step)
    {
        // The second bar departs from the first at step 3 and again at step 6.
        const int s = (int) (step % 16);
        return step >= 16 && (s == 3 || s == 6) ? 38 : 36;
    };
    for (juce::int64 step = 0; step < 16; ++step)
        runModelStep (step, { on (inputOf (step)) });
    // The start token plus steps 0 to 14, as step 15 is still open. The bar line then closes it
    // and makes 17.
    const auto firstBarSize = engine.histories.kitHistory().size();
    EXPECT_EQ (firstBarSize, 16u);

    runModelStep (16, { on (inputOf (16)) });
    EXPECT_EQ (engine.histories.kitHistory().size(), 17u) << "the bar line alone restarts nothing";
    for (juce::int64 step = 17; step <= 19; ++step)
        runModelStep (step, { on (inputOf (step)) });
    EXPECT_EQ (engine.histories.kitHistory().size(), 20u);

    runModelStep (20, { on (inputOf (20)) }); // closes step 19, the first that differs
    // The restart keeps what this bar has played so far: the start token and steps 16 to 19, five
    // entries in place of 21.
    ASSERT_EQ (engine.histories.kitHistory().size(), 5u);
    EXPECT_EQ (engine.histories.kitHistory().front(), Model::startToken);
    EXPECT_TRUE (engine.barSignature.kitRestartedThisBar());

    for (juce::int64 step = 21; step < 32; ++step)
        runModelStep (step, { on (inputOf (step)) });
    // Steps 21 to 31 add eleven tokens to the five. The departure at step 22 is the second of this
    // bar, so it does not count as the place of another restart.
    EXPECT_EQ (engine.histories.kitHistory().size(), 16u) << "at most one restart a bar";

    engine.histories.requestKitRestart(); // as after a new groove
    runModelStep (32, { on (inputOf (32)) });
    // A requested restart is carried out at a bar line, where the new bar has no closed steps yet.
    // The start token stands alone and the token of step 31 is not carried over.
    EXPECT_EQ (engine.histories.kitHistory(), std::vector<std::uint32_t> { Model::startToken });
    EXPECT_FALSE (engine.histories.isKitRestartPending());
}

TEST_F (StepDriverTest, WithBarBoundaryTheKitPhraseDoesNotRestartWhereTheInputDeparts)
{
    // The second bar departs from the first at step 6, after a kit change at step 4 began the kit history
    // anew in the middle of the bar: with bar boundaries on, the history goes on as it is.
    set (ParameterIds::barboundary, 1.0f);
    for (juce::int64 step = 0; step < 20; ++step)
        runModelStep (step, { on (36) });
    set (ParameterIds::drumkit, 1.0f);
    runModelStep (20, { on (36) });
    ASSERT_EQ (engine.histories.kitHistory(), std::vector<std::uint32_t> { Model::startToken });
    runModelStep (21, { on (36) });
    runModelStep (22, { on (38) });
    runModelStep (23, { on (36) }); // closes step 22, the first that departs
    const auto& history = engine.histories.kitHistory();
    // The start token and steps 20, 21 and 22. The departing step adds its token like the others.
    ASSERT_EQ (history.size(), 4u);
    EXPECT_EQ (history[0], Model::startToken);
    EXPECT_NE (history[1], Model::startToken);
}

TEST_F (StepDriverTest, ANewGrooveWaitsForTheBarLineAndRestartsTheKitPhrase)
{
    set (ParameterIds::barboundary, 0.0f);
    const auto seed = harness.grooveSeed.load();
    runModelStep (0);
    // The request is only noted. Seed and history must go on unchanged through step 15, where the
    // history holds the start token and 15 closed steps.
    engine.histories.requestNewGrooveAtNextBar();
    for (juce::int64 step = 1; step < 16; ++step)
        runModelStep (step);
    EXPECT_EQ (harness.grooveSeed.load(), seed);
    EXPECT_EQ (engine.histories.kitHistory().size(), 16u);
    runModelStep (16);
    EXPECT_NE (harness.grooveSeed.load(), seed);
    EXPECT_FALSE (engine.histories.isNewGrooveAtNextBarPending());
    EXPECT_EQ (engine.histories.kitHistory(), std::vector<std::uint32_t> { Model::startToken });
}

TEST_F (StepDriverTest, ChangingTheKitChoiceEmptiesTheKitHistory)
{
    runModelStep (0);
    runModelStep (1);
    EXPECT_EQ (engine.histories.selectedKitIndex(), 0);
    EXPECT_EQ (engine.histories.kitHistory().size(), 2u);
    // The choice is read when the next step runs. That step also closes step 1, but its token
    // belongs to the old kit and does not enter the new history.
    set (ParameterIds::drumkit, 2.0f);
    runModelStep (2);
    EXPECT_EQ (engine.histories.selectedKitIndex(), 2);
    EXPECT_EQ (engine.histories.kitHistory(), std::vector<std::uint32_t> { Model::startToken });
    // The trie in use is the payload of the kit itself and not a copy, so it lives as long as that
    // kit keeps its data.
    EXPECT_EQ (engine.histories.kitTrie(), reinterpret_cast<const TrieNode*> (harness.drumKits[2].payload));
}

TEST_F (StepDriverTest, EachKitChoiceSelectsItsOwnKit)
{
    ASSERT_EQ (harness.drumKits.size(), 3u);
    juce::int64 step = 0;
    // The order goes down as well as up and comes back to 2, so a kit remembered from an earlier
    // choice would show.
    for (const int choice : { 2, 0, 1, 2 })
    {
        set (ParameterIds::drumkit, (float) choice);
        runModelStep (step++);
        EXPECT_EQ (engine.histories.selectedKitIndex(), choice);
        EXPECT_EQ (engine.histories.selectedKit(), &harness.drumKits[(size_t) choice]) << choice;
    }
}

//==============================================================================
TEST_F (StepDriverTest, BarGate)
{
    // A bar plays when its number and the shift leave the same remainder on division by the
    // interval. For 3 and 7 that remainder is 1, which gives 1, 4, 7 and so on; for 8 and 8 it is
    // 0, so bar 0 plays.
    const struct
    {
        int every;
        int shift;
        std::vector<int> playedBars; // of bars 0..16
    } cases[] = {
        { 1, 0, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 } },
        { 1, 5, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 } },
        { 2, 1, { 1, 3, 5, 7, 9, 11, 13, 15 } },
        { 2, 0, { 0, 2, 4, 6, 8, 10, 12, 14, 16 } },
        { 8, 8, { 0, 8, 16 } },
        { 3, 7, { 1, 4, 7, 10, 13, 16 } },
        { 4, 3, { 3, 7, 11, 15 } },
    };
    for (const auto& c : cases)
    {
        set (ParameterIds::playeverybar, (float) c.every);
        set (ParameterIds::shiftbar, (float) c.shift);
        std::vector<int> played;
        // The reset puts the count before the first bar, so the first countBarLine below makes it
        // bar 0.
        engine.resetForPlaybackStart();
        EXPECT_FALSE (engine.barGateIsOpen()) << "before the first bar line";
        for (int bar = 0; bar <= 16; ++bar)
        {
            engine.countBarLine(); // bar
            if (engine.barGateIsOpen())
                played.push_back (bar);
        }
        EXPECT_EQ (played, c.playedBars) << c.every << " " << c.shift;
    }
}

//==============================================================================
TEST_F (StepDriverTest, TheGrooveSeedFixesTheNoiseSeedsAndTheSamplerStream)
{
    // An independent 48-bit linear congruential generator, the framework's documented algorithm.
    auto expected = [] (std::int64_t seed)
    {
        auto state = (std::uint64_t) seed;
        auto next32 = [&state]
        {
            // The product may run past 64 bits, which does no harm: unsigned arithmetic wraps, and
            // the mask keeps just the low 48 bits, which stay exact.
            state = (state * 0x5DEECE66Dull + 11) & 0xFFFFFFFFFFFFull;
            return (std::uint32_t) (state >> 16);
        };
        std::vector<std::uint64_t> values;
        // The nine values are used in order: eight noise seeds and then the seed of the sampler.
        for (int i = 0; i < 9; ++i)
        {
            // The high half is drawn in a statement of its own. In one expression the order of the
            // two calls would be unspecified, and the halves could change places.
            const std::uint64_t high = next32();
            values.push_back ((high << 32) | next32());
        }
        return values;
    };

    const std::int64_t seed = 0x123456789ABCll;
    harness.grooveSeed = seed;
    engine.deriveRandomStreams();
    const auto values = expected (seed);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ (engine.groove.stepNoiseSeed (k), values[(size_t) k]) << k;
    juce::Random sampler ((juce::int64) values[8]);
    std::vector<int> samplerDraws;
    for (int i = 0; i < 4; ++i)
    {
        samplerDraws.push_back (engine.groove.sampler().nextInt());
        EXPECT_EQ (samplerDraws.back(), sampler.nextInt());
    }

    // Only the low 48 bits of the seed matter.
    harness.grooveSeed = seed | (std::int64_t) 0x7FFF000000000000ll;
    engine.deriveRandomStreams();
    EXPECT_EQ (engine.groove.stepNoiseSeed (0), values[0]);

    // Every playback start replays the same streams from the same seed.
    harness.grooveSeed = seed;
    for (int start = 0; start < 2; ++start)
    {
        // Moves the stream away from its start, so that the match below can come only from the
        // reset and not from an untouched generator.
        for (int i = 0; i < 10; ++i)
            engine.groove.sampler().nextInt();
        engine.resetForPlaybackStart();
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ (engine.groove.stepNoiseSeed (k), values[(size_t) k]);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (engine.groove.sampler().nextInt(), samplerDraws[(size_t) i]);
    }
}

TEST_F (StepDriverTest, ANewGrooveDrawsANewSeedAndAsksForAKitRestart)
{
    const auto seed = harness.grooveSeed.load();
    const auto firstNoise = engine.groove.stepNoiseSeed (0);
    // Takes effect at once, unlike the request for the next bar. The kit restart it asks for still
    // waits for a step to carry it out.
    engine.startNewGroove();
    EXPECT_NE (harness.grooveSeed.load(), seed);
    EXPECT_NE (engine.groove.stepNoiseSeed (0), firstNoise);
    EXPECT_TRUE (engine.histories.isKitRestartPending());
}

TEST (StepDriverBlocks, PlayingStopAndPlayAgainReplaysTheSameStreams)
{
    OlvantoAudioProcessor processor;
    EngineInspector engine { processor.engine };
    test::BlockDriver driver (processor);
    driver.setPlaying (true);
    driver.process (512);
    const auto first = engine.groove.stepNoiseSeeds();
    // The draw is made on a copy, so the engine's own sampler stays where the first block left it.
    // The second start is compared after a first block of the same length, hence at the same point
    // of the stream.
    const int firstDraw = juce::Random (engine.groove.sampler()).nextInt();
    driver.run (48000, 512);
    EXPECT_GE (processor.currentStep.load(), 7);
    engine.groove.sampler().nextInt();
    driver.setPlaying (false);
    // The stop has to pass through a block of its own: the processor learns of it only while
    // processing, and without it the next block would simply play on.
    driver.process (512);
    driver.setPlaying (true);
    driver.process (512);
    EXPECT_EQ (engine.groove.stepNoiseSeeds(), first);
    EXPECT_EQ (engine.groove.sampler().nextInt(), firstDraw);
}

//==============================================================================
TEST_F (StepDriverTest, StepsAllocateNothing)
{
    // A melodic rest: a played note would queue its note-off, the one allocation a step may make.
    for (auto* m : { model.get(), test::startOnlyModel (melodyVoice, melodyVoice, 0x000).release() })
    {
        // The second model was released from its pointer to fit into the list, and is taken back
        // here so that it is freed. The first still belongs to the fixture, so it gets no second
        // owner.
        std::unique_ptr<Model> owner (m == model.get() ? nullptr : m);
        engine.resetForPlaybackStart();
        // With bar boundaries on, the kit history would restart at each bar line and never come
        // near its limit. Without them, 300 steps are enough to fill a history of 64 several
        // times.
        set (ParameterIds::barboundary, 0.0f);
        test::ScopedAllocationCount allocations;
        for (juce::int64 step = 0; step < 300; ++step)
        {
            // Steps of 7 through 40 notes vary the input from 36 to 75, so hits, notes without a
            // class and held notes all occur.
            const int note = 36 + (int) ((step * 7) % 40);
            runStep (step, { on (note), off (note - 1) }, m);
        }
        EXPECT_EQ (allocations.count(), 0);
        EXPECT_LE (engine.histories.modelHistory().size(), 64u);
        EXPECT_LE (engine.histories.kitHistory().size(), 64u);
    }
}

//==============================================================================
/** Bar-start work that depends on the model, the step and the keep-bars memory. Steps are run without
    bar lines, so that the gate stays shut and no generated note moves the reference. */
class BarStartWorkTest : public StepDriverTest
{
protected:
    // Bit n stands for pitch class n: 1 + 4 + 16 + 32 + 128 + 512 + 2048 sets 0, 2, 4, 5, 7, 9 and
    // 11.
    static constexpr int cMajor = 2741;

    std::unique_ptr<Model> melodic = test::startOnlyModel (melodyVoice, melodyVoice);
    std::unique_ptr<Model> drumsOut = test::startOnlyModel (melodyVoice, drumsVoice);
    std::unique_ptr<Model> drumsIn = test::startOnlyModel (drumsVoice, melodyVoice);

    void runBareStep (juce::int64 step, const Model* m)
    {
        const StepTiming timing { 0, step, (int) (((step % 16) + 16) % 16) };
        engine.processStep (m, {}, midiOut, timing, 48000.0);
    }

    /** The output of the last two bars leans on G (four notes between steps 48 and 60), the line is on G. */
    void leanOnG()
    {
        harness.publishedScale.publish (0, cMajor);
        // Emptied first, so that notes generated by the steps before do not shift the centre away
        // from G.
        engine.recentSteps.reset();
        for (const int s : { 48, 52, 56, 60 })
            engine.recentSteps.record (s, 0x100, 67);
        engine.melodicVoice.setReferenceNote (67);
    }

    /** Files one whole bar into the keep-bars memory, so that the next bar line predicts its slot. */
    void keepOneBar()
    {
        BarSignature heard;
        heard.closeStep (0, true, 1, -1);
        // The signature must be turned over before it is filed, as the bar just heard has to stand
        // as the finished one.
        heard.turnBarOver (true);
        // Each of the 16 places is marked, since a bar with gaps would not be a whole one.
        for (int s = 0; s < 16; ++s)
            engine.keepBars.markStepRecorded (s);
        engine.keepBars.storeFinishedBar (true, heard);
    }
};

TEST_F (BarStartWorkTest, TheOutputsCentreIsHeardOnlyAtABarStartOfAPitchedOutputWithNoKeptBarPredicted)
{
    const struct
    {
        const char* what;
        juce::int64 step;
        bool pitchedModel, drumModel, keptBar;
        int reference;
    } cases[] = {
        { "bar start, pitched output, nothing predicted: G is heard, the line moves up to C", 64, true, false, false,
          72 },
        { "in the middle of a bar", 65, true, false, false, 67 },
        { "no model in this block", 64, false, false, false, 67 },
        { "a model that answers with drums", 64, false, true, false, 67 },
        { "the bar line predicts kept slot 0", 64, true, false, true, 67 },
    };
    for (const auto& c : cases)
    {
        engine.resetForPlaybackStart();
        set (ParameterIds::keepbars, c.keptBar ? 1.0f : 0.0f);
        const Model* m = c.pitchedModel ? melodic.get() : c.drumModel ? drumsOut.get() : nullptr;
        runBareStep (c.step - 2, m); // takes the model and the kit over, which empties the memory
        if (c.keptBar)
            keepOneBar();
        // The lean on G is set up after this call, directly before the step under test. In the
        // case of step 65 this call is itself a bar start and may move the line.
        runBareStep (c.step - 1, m);
        leanOnG();
        runBareStep (c.step, m);
        if (c.keptBar)
        {
            // Makes sure that the bar line really predicted the kept bar; otherwise the unchanged
            // 67 could have some other cause.
            ASSERT_EQ (engine.keepBars.predictedSlot(), 0) << c.what;
        }
        EXPECT_EQ (engine.melodicVoice.getReferenceNote(), c.reference) << c.what;
    }
}

TEST_F (BarStartWorkTest, AScaleDetectedAtTheBarLineCarriesTheLineOverAtTheSameStep)
{
    // C minor is in force and the line is on E flat; a bar of C major was heard.
    set (ParameterIds::scalemode, (float) ScaleMode::autoDetect);
    harness.publishedScale.publish (0, 1453);
    for (const auto& [pc, weight] :
         { std::pair { 0, 8.0 }, { 2, 2.0 }, { 4, 3.0 }, { 5, 2.0 }, { 7, 3.0 }, { 9, 2.0 }, { 11, 2.0 } })
        engine.input.addPitchClassEvidence (pc, weight);
    // Takes the model over inside a bar, where neither detection nor decay happens, so evidence
    // and scale reach step 16 as they were set up. The reference note is set afterwards for the
    // same reason.
    runBareStep (15, melodic.get());
    engine.melodicVoice.setReferenceNote (63);
    runBareStep (16, melodic.get());
    EXPECT_EQ (harness.currentScaleMask.load(), cMajor);
    EXPECT_EQ (engine.melodicVoice.getReferenceNote(), 64) << "E flat becomes E";
}

TEST_F (BarStartWorkTest, ARootChangeIsCarriedOutBeforeTheOutputsCentreIsHeard)
{
    // C major to D major: the line on G moves up to A with the G-leaning bars, and then the centre A is
    // heard and the line moves on up to D. (Heard first, G would move the line down to D below.)
    set (ParameterIds::minnote, 48.0f);
    set (ParameterIds::maxnote, 84.0f);
    harness.publishedScale.publish (0, cMajor);
    runBareStep (63, melodic.get());
    leanOnG();
    // Has to come after leanOnG, which publishes C major. The change is then still waiting when
    // step 64 begins: 67 goes to 69 with the root, and from there up to 74.
    harness.setScale (2, rotateMask (cMajor, 2));
    runBareStep (64, melodic.get());
    EXPECT_EQ (engine.melodicVoice.getReferenceNote(), 74);
}

TEST_F (BarStartWorkTest, AutoDetectionAndTheDecayOfTheEvidenceHappenOnlyAtABarStart)
{
    set (ParameterIds::scalemode, (float) ScaleMode::autoDetect);
    auto addTriad = [this]
    {
        engine.input.addPitchClassEvidence (0, 4.0);
        engine.input.addPitchClassEvidence (4, 3.0);
        engine.input.addPitchClassEvidence (7, 3.0);
    };
    addTriad();
    runBareStep (5, melodic.get());
    EXPECT_EQ (harness.currentScaleMask.load(), chromaticMask) << "no detection inside the bar";
    EXPECT_DOUBLE_EQ (engine.input.getPitchClassWeights()[0], 4.0) << "no decay inside the bar";

    runBareStep (16, nullptr);
    EXPECT_EQ (harness.currentScaleMask.load(), chromaticMask) << "no model held: no detection";
    EXPECT_DOUBLE_EQ (engine.input.getPitchClassWeights()[0], 3.0) << "the decay happens without a model too";

    // Adds fresh evidence on top of what the decay left, so that the missing detection at step 32
    // cannot be due to a lack of it.
    addTriad();
    runBareStep (32, drumsIn.get());
    EXPECT_EQ (harness.currentScaleMask.load(), chromaticMask)
        << "a model listening to drums: no detection, whatever evidence is left from before";

    addTriad();
    runBareStep (48, melodic.get());
    EXPECT_NE (harness.currentScaleMask.load(), chromaticMask) << "a C triad against chromatic is always a finding";
}
