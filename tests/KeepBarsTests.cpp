/*
 * Tests the keep-bars memory, which stores a finished bar's generated steps under the input heard
 * with them and hands them back when that input returns. The first fixture works on the memory
 * inside an engine: its helpers build a finished bar signature from sixteen entries, fill the
 * bar's record, mark steps and store the bar, after which the tests inspect slots, history,
 * prediction and clock. Some of these tests also call the engine's step and replay functions
 * directly. The second fixture plays MIDI blocks through an engine with a model loaded and
 * compares steps and note-ons bar by bar. A step is looked up before it closes, so its own input
 * can only affect later steps.
 */
#include "processor/parameters/ParameterIds.h"

#include "support/BlockDriver.h"
#include "support/EngineHarness.h"
#include "support/ModelFixtures.h"
#include "support/ModelTestTries.h"
#include "support/EngineInspector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <vector>

using namespace olvanto;

namespace
{
using Signature = std::array<int, 16>;

/** A drum-input bar signature that differs from every other seed's at step 0 already. */
Signature signatureOf (int seed)
{
    // For seed 1 the entries at steps 3, 8 and 13 are 0, because 7 + i is then a multiple of 5,
    // and step 4 gets 0x105.
    Signature signature {};
    for (int i = 0; i < 16; ++i)
        signature[(std::size_t) i] = ((seed * 7 + i) % 5 == 0) ? 0 : (0x100 | ((seed + i) & 0x3F));
    // The loop alone would give seeds 5 and 10 the same 0 at step 0. Writing the seed here keeps
    // the bars apart from their first step, so a lookup at step 1 can already tell them from each
    // other.
    signature[0] = 0x100 | seed;
    return signature;
}

/** A generated step recognisable by its token. */
GeneratedStep stepWithToken (std::uint32_t token)
{
    // The note follows from the token: token 100 gives 60 + 100 % 12 = 64. Tests can therefore
    // check tokenNote and the content's first note without a model.
    GeneratedStep step;
    step.hasContent = true;
    step.hasToken = true;
    step.token = token;
    step.tokenNote = 60 + (int) (token % 12);
    step.content.noteCount = 1;
    step.content.holdLength = 1;
    step.content.notes[0] = { step.tokenNote, 1, 90, 0 };
    return step;
}

/** The bar signature after a bar heard as entries has ended: entries are its bar before, and no step of the
    new bar has closed. */
BarSignature barHeardAs (const Signature& entries);

/** Closes stepInBar of signature with the input that gives it entry (see BarSignature). */
void closeStepAs (BarSignature& signature, int stepInBar, int entry)
{
    // The largest range has to be tested first, since an entry from 0x100 up would also pass the
    // test for 2. Entry 0x105 closes the step with (true, 5, -1), entry 7 with (false, 1, 5),
    // entry 1 with (false, 1, -1) and entry 0 with (true, 0, -1).
    if (entry >= 0x100)
        signature.closeStep (stepInBar, true, entry - 0x100, -1);
    else if (entry >= 2)
        signature.closeStep (stepInBar, false, 1, entry - 2);
    else
        signature.closeStep (stepInBar, entry == 0, entry, -1);
}

BarSignature barHeardAs (const Signature& entries)
{
    BarSignature signature;
    for (int s = 0; s < 16; ++s)
        closeStepAs (signature, s, entries[(std::size_t) s]);
    // Turning the bar over moves the sixteen closed steps into the bar before. Without it the
    // entries would still belong to the running bar, and storing or predicting from the signature
    // would not see them as a finished bar.
    signature.turnBarOver (true);
    return signature;
}

/** A keep-bars memory (the engine's, for the tests that replay) fed bar by bar by hand. */
class KeepBarsTest : public ::testing::Test
{
protected:
    // The declaration order matters: the inspector needs the harness's engine, and the two
    // references below need the inspector.
    olvanto::test::EngineHarness harness;
    EngineInspector engine { harness.engine };
    // A reference into the engine, so assigning a new KeepBarsMemory in a test replaces the state
    // the engine itself works with, and the reference stays valid.
    KeepBarsMemory& memory = engine.keepBars;
    BarSignature& signature = engine.barSignature;
    // Handed to storeFinishedBar by the helpers below. The keepbars parameter has no part in that
    // call; it counts where a test runs engine.processStep.
    bool keepBarsOn = true;
    juce::MidiBuffer midiOut;

    void SetUp() override
    {
        engine.resetForPlaybackStart();
        memory = KeepBarsMemory {}; // without the playback-start separator the histories read plainly
        set (ParameterIds::keepbars, 1.0f);
    }

    void set (const char* id, float plain) { harness.setParameterPlainValue (id, plain); }

    /** Ends a bar heard as entries whose steps carry tokens tokenBase + step, generated at the steps in mask. */
    void finishBar (const Signature& entries, std::uint32_t tokenBase, std::uint32_t mask = 0xFFFF)
    {
        for (int s = 0; s < 16; ++s)
            memory.barStep (s) = stepWithToken (tokenBase + (std::uint32_t) s);
        finishBarAsRecorded (entries, mask);
    }

    /** Ends a bar with whatever the bar's record holds. */
    void finishBarAsRecorded (const Signature& entries, std::uint32_t mask = 0xFFFF)
    {
        // This replaces the engine's signature with one whose new bar has no closed step. A test
        // can therefore go on to look up step 0 at once, and close the steps of the next bar on
        // the same object.
        signature = barHeardAs (entries);
        // The mask decides whether the bar counts as whole. 0xFFFF marks all sixteen steps, and 0
        // ends a bar in which nothing was generated, which moves the clock and the prediction but
        // stores nothing.
        for (int s = 0; s < 16; ++s)
            if ((mask & (1u << s)) != 0)
                memory.markStepRecorded (s);
        memory.storeFinishedBar (keepBarsOn, signature);
    }

    std::vector<int> history() const
    {
        std::vector<int> entries;
        for (int i = 0; i < memory.slotHistorySize(); ++i)
            entries.push_back (memory.slotHistoryEntry (i));
        return entries;
    }

    int occupiedSlots() const
    {
        int count = 0;
        // Id 0 marks an empty slot. A cleared slot may still hold old steps, so the id is the
        // thing to test, not the contents.
        for (int i = 0; i < KeepBarsMemory::numSlots; ++i)
            count += memory.slot (i).id != 0 ? 1 : 0;
        return count;
    }

    int slotIndexWithId (std::uint32_t id) const
    {
        // Meant for ids from 1 up: asking for 0 would answer the first empty slot. An id that was
        // evicted gives -1.
        for (int i = 0; i < KeepBarsMemory::numSlots; ++i)
            if (memory.slot (i).id == id)
                return i;
        return -1;
    }

    static std::vector<std::uint32_t> tokensOf (const GeneratedStep (&steps)[16])
    {
        std::vector<std::uint32_t> tokens;
        for (const auto& step : steps)
            tokens.push_back (step.hasToken ? step.token : 0);
        // A step without a token reads as 0, so the token bases in these tests are kept away from
        // 0 wherever the result is compared.
        return tokens;
    }

    static std::vector<std::uint32_t> tokenRange (std::uint32_t base)
    {
        std::vector<std::uint32_t> tokens;
        for (std::uint32_t s = 0; s < 16; ++s)
            tokens.push_back (base + s);
        return tokens;
    }
};
} // namespace

//==============================================================================
TEST_F (KeepBarsTest, AWholeBarIsStoredOnceUnderItsSignature)
{
    const auto a = signatureOf (1);
    finishBar (a, 100);

    ASSERT_EQ (occupiedSlots(), 1);
    // A reference, not a copy, so the checks after the second bar below read the slot's new state.
    const auto& slot = memory.slot (0);
    EXPECT_EQ (slot.id, 1u);
    EXPECT_EQ (slot.lastUse, memory.barClock());
    EXPECT_TRUE (std::equal (a.begin(), a.end(), std::begin (slot.inputSignature)));
    EXPECT_EQ (tokensOf (slot.steps), tokenRange (100));
    EXPECT_EQ (slot.steps[3].tokenNote, memory.barStep (3).tokenNote);
    EXPECT_EQ (memory.nextSlotId(), 2u);
    EXPECT_EQ (history(), (std::vector<int> { 1 }));
    EXPECT_EQ (memory.recordedSteps(), 0u);
    // The history holds a single entry and so has no repeat to go by; the prediction falls back to
    // the slot whose signature equals the bar that just ended.
    EXPECT_EQ (memory.predictedSlot(), 0) << "the finished bar is expected to repeat";

    // The same input again: the slot keeps the steps it has and only its use moves on.
    finishBar (a, 500);
    EXPECT_EQ (occupiedSlots(), 1);
    EXPECT_EQ (tokensOf (slot.steps), tokenRange (100));
    EXPECT_EQ (slot.lastUse, memory.barClock());
    EXPECT_EQ (memory.barClock(), 2u);
    EXPECT_EQ (history(), (std::vector<int> { 1, 1 }));
}

TEST_F (KeepBarsTest, OnlyWholeBarsAreStoredAndOnlyBarsThatRanEnterTheHistory)
{
    // Each case starts from a memory holding one other bar (id 1, slot 0), with a prediction that differs
    // from the one expected afterwards, so that a prediction left as it was shows.
    const struct
    {
        const char* what;
        bool keepBars;
        std::uint32_t mask;
        // An entry of 0 stands for a bar that was generated only in part. A bar with no generated
        // step, or one ended with keep-bars off, leaves no entry.
        std::vector<int> history; ///< after the other bar's entry
        int predicted;
    } cases[] = {
        { "no step generated", true, 0, {}, 0 },
        { "one step skipped", true, 0xFFFF & ~(1u << 9), { 0 }, 0 },
        { "switched on at step 15", true, 1u << 15, { 0 }, 0 },
        { "keep-bars off", false, 0xFFFF, {}, -1 },
    };
    for (const auto& c : cases)
    {
        memory = KeepBarsMemory {};
        keepBarsOn = true;
        finishBar (signatureOf (9), 900);
        ASSERT_EQ (memory.predictedSlot(), 0) << c.what;
        if (c.predicted >= 0)
        {
            // Input that departs from the kept bar at once leaves no prediction.
            BarSignature departing;
            // The entry heard is 0x13F, while the stored bar starts with 0x109, so no slot agrees
            // at step 1. The prediction drops to -1, and a later 0 must have been set by the bar
            // end under test.
            departing.closeStep (0, true, 0x3F, -1);
            ASSERT_EQ (memory.findStoredStep (1, departing), nullptr) << c.what;
            ASSERT_EQ (memory.predictedSlot(), -1) << c.what;
        }
        keepBarsOn = c.keepBars;
        const auto clock = memory.barClock();

        finishBar (signatureOf (2), 100, c.mask);

        auto expectedHistory = c.history;
        // Puts the entry of the bar stored first, id 1, in front: the skipped-step case then
        // expects 1, 0.
        expectedHistory.insert (expectedHistory.begin(), 1);
        EXPECT_EQ (occupiedSlots(), 1) << c.what;
        EXPECT_EQ (history(), expectedHistory) << c.what;
        EXPECT_EQ (memory.recordedSteps(), 0u) << c.what;
        EXPECT_EQ (memory.predictedSlot(), c.predicted) << c.what;
        EXPECT_EQ (memory.barClock(), clock + 1) << c.what << ": the clock counts every bar";
    }

    // Switched on again, the slots kept while it was off are used again.
    memory = KeepBarsMemory {};
    keepBarsOn = true;
    finishBar (signatureOf (3), 100);
    keepBarsOn = false;
    finishBar (signatureOf (4), 200);
    keepBarsOn = true;
    finishBar (signatureOf (3), 300);
    EXPECT_EQ (occupiedSlots(), 1);
    EXPECT_EQ (history(), (std::vector<int> { 1, 1 }));
}

TEST_F (KeepBarsTest, TheBarLineFilesTheBarByTheKeepBarsParameter)
{
    auto model = test::startOnlyModel (drumsVoice, drumsVoice);
    const auto runStep = [&] (juce::int64 step)
    {
        const StepTiming timing { 0, step, (int) (step % 16) };
        engine.processStep (model.get(), {}, midiOut, timing, 48000.0);
    };
    // Done before any step is marked, so that taking over the model and kit cannot empty the
    // memory in the middle of a case.
    runStep (0); // takes the model and the kit over
    // Off has to come first: it expects no slot at all, and the slot stored with keep-bars on
    // would spoil that count.
    for (const bool on : { false, true })
    {
        set (ParameterIds::keepbars, on ? 1.0f : 0.0f);
        // The marks stand for a bar generated in full. The next step run is 16 or 32, both at
        // position 0 of a bar, and it is this bar line that files the marked bar.
        for (int s = 0; s < 16; ++s)
            memory.markStepRecorded (s);
        runStep (on ? 32 : 16);
        EXPECT_EQ (occupiedSlots(), on ? 1 : 0) << on;
    }
}

TEST_F (KeepBarsTest, TheNextBarIsPredictedFromTheLongestLatestRepeatOfTheHistory)
{
    // Slots with ids 1..4 ("A".."D"); the fallback by use would pick D.
    BarMemorySlot slots[KeepBarsMemory::numSlots] {};
    for (std::uint32_t id = 1; id <= 4; ++id)
    {
        // Ids 1 to 4 go to indexes 4 to 7. A prediction that returned an id, or id - 1, instead of
        // the slot's index would therefore fail.
        slots[id + 3].id = id; // not at the index of their id
        slots[id + 3].lastUse = id;
    }
    const auto indexOf = [&] (int id) { return id < 1 || id > 4 ? -1 : id + 3; };

    constexpr int A = 1, B = 2, C = 3, D = 4;
    // The end of the history is matched against earlier places, and the entry that followed there
    // is the prediction. In A B C A B the ending A B also stands at the start, followed by C. In
    // the case that ends with 0 A B, the latest match is followed by 0 and is passed over, so the
    // older one, followed by C, decides.
    const struct
    {
        std::vector<int> history;
        int predictedId;
    } cases[] = {
        { { A, B, C, A, B }, C },
        { { A, B, C, -1, A }, B },      // a playback start in between
        { { A, B, A, C, A }, C },       // equally long: the latest wins
        { { A, B, C, D, B, A, B }, C }, // longer beats later
        { { A, 0, A }, D },             // a partly generated bar predicts nothing: fallback
        { { A, -1, A }, D },
        { { A, B, 7, A, B }, D }, // a slot that was evicted predicts nothing
        { { A, B, C, A, B, 0, A, B }, C },
        { {}, D },
        { { B }, D },
    };
    // The empty signature matches no stored bar, so a history without a usable pattern leads to
    // the slot used last, D, and not to the bar that just ended.
    for (const auto& c : cases)
        EXPECT_EQ (KeepBarsMemory::predictSlot (slots, c.history.data(), (int) c.history.size(), BarSignature {}),
                   indexOf (c.predictedId))
            << ::testing::PrintToString (c.history);

    // The memory predicts from its own history.
    for (int id = 1; id <= 4; ++id)
        finishBar (signatureOf (id), (std::uint32_t) id * 100);
    // Hearing bars 1 and 2 again finds their slots and gives out no new ids, so the history ends
    // in the repeated pair A B, which C followed the first time.
    finishBar (signatureOf (1), 100);
    finishBar (signatureOf (2), 200);
    ASSERT_EQ (history(), (std::vector<int> { A, B, C, D, A, B }));
    EXPECT_EQ (memory.predictNextSlot (BarSignature {}), slotIndexWithId (C));
    EXPECT_EQ (memory.predictedSlot(), slotIndexWithId (C));
}

TEST_F (KeepBarsTest, WithoutAPatternTheFinishedBarOrElseTheLatestBarIsExpected)
{
    for (int id = 1; id <= 3; ++id)
        finishBar (signatureOf (id), (std::uint32_t) id * 100);
    BarMemorySlot slots[KeepBarsMemory::numSlots] {};
    // predictSlot works on a plain array and a history passed in, so the slots are copied out and
    // the history can be left empty, although the memory has one.
    for (int i = 0; i < KeepBarsMemory::numSlots; ++i)
        slots[i] = memory.slot (i);

    // Slot 3 was used last, yet bar 2 is expected: a slot that matches the finished bar goes
    // before the most recent use.
    EXPECT_EQ (KeepBarsMemory::predictSlot (slots, nullptr, 0, barHeardAs (signatureOf (2))), slotIndexWithId (2));
    EXPECT_EQ (KeepBarsMemory::predictSlot (slots, nullptr, 0, BarSignature {}), slotIndexWithId (3))
        << "most recently used";

    memory.clear();
    EXPECT_EQ (memory.predictNextSlot (barHeardAs (signatureOf (2))), -1);
}

TEST_F (KeepBarsTest, ALookupFollowsTheInputUntilItDepartsFromEveryStoredBar)
{
    const auto a = signatureOf (1);
    finishBar (a, 100);
    ASSERT_EQ (memory.predictedSlot(), 0);

    // The next bar is heard like the stored one up to step 4 and departs at step 5.
    auto heard = a;
    // Entry 5 changes from 0x106 to 0x107, and the entries before it stay equal.
    heard[5] = a[5] + 1;
    for (int s = 0; s < 16; ++s)
    {
        memory.markStepRecorded (s);
        // At this point only the steps before s are closed. The differing input of step 5 is
        // therefore unknown when step 5 is looked up, which still succeeds, and step 6 is the
        // first to fail.
        const auto* stored = memory.findStoredStep (s, signature);
        if (s <= 5)
        {
            ASSERT_NE (stored, nullptr) << "step " << s;
            EXPECT_EQ (stored, &memory.slot (0).steps[s]);
            // Does by hand what a replay does: the stored step goes into the running bar's record,
            // so that the bar can be filed with the mix of kept and new steps.
            memory.barStep (s) = *stored;
            EXPECT_EQ (memory.slot (0).lastUse, memory.barClock());
        }
        else
        {
            EXPECT_EQ (stored, nullptr) << "step " << s;
            EXPECT_EQ (memory.predictedSlot(), -1);
            memory.barStep (s) = stepWithToken (900 + (std::uint32_t) s);
        }
        // Must come after the lookup. Closing first would show the lookup the step's own input and
        // move the departure from step 6 to step 5.
        closeStepAs (signature, s, heard[(std::size_t) s]); // the step closes
    }

    finishBarAsRecorded (heard);
    ASSERT_EQ (occupiedSlots(), 2);
    const auto& mixed = memory.slot (1);
    EXPECT_EQ (mixed.id, 2u);
    // Steps 0 to 5 carry the first bar's tokens 100 to 105, and steps 6 to 15 carry the new ones,
    // 906 to 915.
    for (int s = 0; s < 16; ++s)
        EXPECT_EQ (mixed.steps[s].token, (s <= 5 ? 100u : 900u) + (std::uint32_t) s) << "step " << s;
    EXPECT_EQ (tokensOf (memory.slot (0).steps), tokenRange (100)) << "the first bar is untouched";
    EXPECT_EQ (memory.predictedSlot(), 1) << "the finished bar is expected to repeat";
}

TEST_F (KeepBarsTest, ALookupMovesToAnotherStoredBarThatStillAgrees)
{
    const auto a = signatureOf (1);
    auto b = a;
    // Entry 4 is 0x105 in a and 0x106 in b, so the two bars can be told apart from step 5 on.
    b[4] = a[4] + 1; // b shares steps 0..3 with a
    finishBar (b, 200);
    finishBar (a, 100);
    // b predicted, but the bar is heard as a.
    const auto heardAsB = barHeardAs (b);
    ASSERT_EQ (memory.predictNextSlot (heardAsB), 0);
    // With mask 0 the bar adds no history entry and changes no stored steps; it only makes b the
    // finished bar, and so the predicted one.
    finishBarAsRecorded (b, 0);
    ASSERT_EQ (memory.predictedSlot(), 0);

    for (int s = 0; s < 16; ++s)
    {
        const auto* stored = memory.findStoredStep (s, signature);
        ASSERT_NE (stored, nullptr) << "step " << s;
        // The predicted slot answers up to step 4 with tokens 200 to 204. Once a's entry 4 has
        // closed, b no longer agrees, and the lookup goes on in a's slot with token 105.
        EXPECT_EQ (stored->token, (s <= 4 ? 200u : 100u) + (std::uint32_t) s) << "step " << s;
        closeStepAs (signature, s, a[(std::size_t) s]);
    }
    // Both were used in this bar; a departing step leaves no prediction.
    ASSERT_EQ (memory.slot (0).lastUse, memory.slot (1).lastUse);
    BarSignature departing;
    departing.closeStep (0, true, 0x3F, -1);
    ASSERT_EQ (memory.findStoredStep (1, departing), nullptr);

    // With no prediction the agreeing slot used last answers, the lower index among equals.
    const BarSignature nothingHeard;
    EXPECT_EQ (memory.findStoredStep (0, nothingHeard)->token, 200u);
    finishBarAsRecorded (a, 0);
    EXPECT_EQ (memory.findStoredStep (0, barHeardAs (a))->token, 100u) << "a was heard and used last";
    ASSERT_GT (memory.slot (1).lastUse, memory.slot (0).lastUse);
    // Drops the prediction again. It points to a's slot after the bar above, and with it in place
    // the next check would pass without showing that the latest use decides.
    ASSERT_EQ (memory.findStoredStep (1, departing), nullptr);
    EXPECT_EQ (memory.findStoredStep (0, nothingHeard)->token, 100u);
}

TEST_F (KeepBarsTest, TheSeventeenthBarReplacesTheBarUsedLongestAgo)
{
    for (int id = 1; id <= 16; ++id)
        finishBar (signatureOf (id), (std::uint32_t) id * 100);
    ASSERT_EQ (occupiedSlots(), 16);

    // Token base 0 would show if this bar overwrote its slot; the check below still finds 100 to
    // 115 there. The bar moves only the slot's last use, and bar 2 in slot 1 becomes the oldest.
    finishBar (signatureOf (1), 0); // bar 1 is heard again, so bar 2 is now the oldest
    finishBar (signatureOf (17), 1700);

    ASSERT_EQ (occupiedSlots(), 16);
    EXPECT_EQ (slotIndexWithId (2), -1);
    const int replaced = slotIndexWithId (17);
    ASSERT_EQ (replaced, 1);
    const auto seventeen = signatureOf (17);
    EXPECT_TRUE (std::equal (seventeen.begin(), seventeen.end(), std::begin (memory.slot (1).inputSignature)));
    EXPECT_EQ (tokensOf (memory.slot (1).steps), tokenRange (1700));
    EXPECT_EQ (tokensOf (memory.slot (0).steps), tokenRange (100));
    // Eighteen bars ended but only seventeen ids were given out, because the bar heard again kept
    // its id.
    EXPECT_EQ (memory.nextSlotId(), 18u);
}

TEST_F (KeepBarsTest, SlotIdsSkipZeroAndTheLargestValue)
{
    // After 0xFFFFFFFE the count passes over 0xFFFFFFFF and 0 and goes on with 1. Zero would make
    // an occupied slot look empty, and the largest value would read as -1 in the int history, the
    // entry the prediction cases use for a playback start.
    memory = KeepBarsMemory { 0xFFFFFFFEu };
    finishBar (signatureOf (1), 100);
    EXPECT_EQ (memory.slot (0).id, 0xFFFFFFFEu);
    EXPECT_EQ (memory.nextSlotId(), 1u);
    finishBar (signatureOf (2), 200);
    EXPECT_EQ (memory.slot (1).id, 1u);
}

TEST_F (KeepBarsTest, AReplayedBarLeavesItsSlotAsItWasAndMovesItsUse)
{
    auto model = test::startOnlyModel (drumsVoice, melodyVoice);
    const auto a = signatureOf (1);
    finishBar (a, 100);
    // A copy on purpose, since the slot itself is compared with it after the replay.
    const auto stored = memory.slot (0);

    for (int s = 0; s < 16; ++s)
    {
        // Emptied first, so that the tokens found in the record afterwards can only come from the
        // replay.
        memory.barStep (s) = {};
        memory.markStepRecorded (s);
        const auto* step = memory.findStoredStep (s, signature);
        ASSERT_NE (step, nullptr);
        const StepTiming timing { 0, 16 + s, s };
        engine.replayStoredStep (*step, *model, false, 0, {}, midiOut, timing, 48000.0);
        EXPECT_EQ (memory.barStep (s).token, 100u + (std::uint32_t) s);
        EXPECT_EQ (memory.barStep (s).tokenNote, step->tokenNote);
        closeStepAs (signature, s, a[(std::size_t) s]);
    }
    finishBarAsRecorded (a);

    ASSERT_EQ (occupiedSlots(), 1);
    const auto& slot = memory.slot (0);
    EXPECT_EQ (slot.id, stored.id);
    EXPECT_EQ (tokensOf (slot.steps), tokensOf (stored.steps));
    EXPECT_TRUE (std::equal (std::begin (slot.inputSignature), std::end (slot.inputSignature),
                             std::begin (stored.inputSignature)));
    EXPECT_GT (slot.lastUse, stored.lastUse);
    EXPECT_EQ (slot.lastUse, memory.barClock());
    EXPECT_EQ (history(), (std::vector<int> { 1, 1 }));
}

TEST_F (KeepBarsTest, AReplayCarriesOnTheGeneratorState)
{
    auto melodic = test::startOnlyModel (drumsVoice, melodyVoice);
    auto drums = test::startOnlyModel (drumsVoice, drumsVoice);
    // Eight bar lines are counted, and the chord root is expected in bar 7: the first line counted
    // after the playback start begins bar 0.
    for (int bar = 0; bar <= 7; ++bar)
        engine.countBarLine();

    // The token gives note 60 + 1038 % 12 = 66, which the ring of recent steps must repeat.
    auto chordStep = stepWithToken (0x40E);
    chordStep.content.hasChord = true;
    chordStep.content.chordRootDegree = 4;
    const StepTiming timing { 0, 37, 5 };
    engine.replayStoredStep (chordStep, *melodic, false, 0, {}, midiOut, timing, 48000.0);
    EXPECT_EQ (engine.melodicVoice.getChordRootDegree(), 4);
    EXPECT_EQ (engine.melodicVoice.getChordRootBar(), 7);
    // The ring holds 32 steps, so step 37 lies at index 5, and step 38 further down at index 6.
    const auto& recent = engine.recentSteps.slot (37 % 32);
    EXPECT_EQ (recent.step, 37);
    EXPECT_EQ (recent.token, 0x40Eu);
    EXPECT_EQ (recent.note, chordStep.tokenNote);
    EXPECT_EQ (engine.histories.pendingKitToken(), 0u);

    // Drum output: the kit history goes on with a replayed kit token, never with a model's own.
    const auto kitStep = stepWithToken (0x9);
    // The same step is replayed twice and only the third argument differs. With false the pending
    // kit token stays 0; with true it becomes 9.
    engine.replayStoredStep (kitStep, *drums, false, 1, {}, midiOut, { 0, 38, 6 }, 48000.0);
    EXPECT_EQ (engine.histories.pendingKitToken(), 0u);
    EXPECT_EQ (engine.recentSteps.slot (38 % 32).step, -1) << "no pitched ring entry for drums";
    engine.replayStoredStep (kitStep, *drums, true, 1, {}, midiOut, { 0, 38, 6 }, 48000.0);
    EXPECT_EQ (engine.histories.pendingKitToken(), 0x9u);

    // A stored step the generator never reached replaces what the record held.
    memory.barStep (6) = stepWithToken (1);
    engine.replayStoredStep (GeneratedStep {}, *drums, true, 0, {}, midiOut, { 0, 38, 6 }, 48000.0);
    EXPECT_FALSE (memory.barStep (6).hasContent);
    EXPECT_FALSE (memory.barStep (6).hasToken);
}

TEST_F (KeepBarsTest, ClearEmptiesTheMemoryButKeepsTheClocks)
{
    for (int id = 1; id <= 3; ++id)
        finishBar (signatureOf (id), (std::uint32_t) id * 100);
    memory.markStepRecorded (0);
    memory.markStepRecorded (1);
    // The clock and the id counter run on across a clear. Three bars used ids 1 to 3, so the next
    // id is 4, and an id from before cannot come to mean another bar.
    const auto clock = memory.barClock();

    memory.clear();

    EXPECT_EQ (occupiedSlots(), 0);
    EXPECT_EQ (memory.recordedSteps(), 0u);
    EXPECT_EQ (memory.predictedSlot(), -1);
    EXPECT_EQ (memory.slotHistorySize(), 0);
    EXPECT_EQ (memory.barClock(), clock);
    EXPECT_EQ (memory.nextSlotId(), 4u) << "ids are never given twice";
    EXPECT_EQ (memory.findStoredStep (0, signature), nullptr);
    EXPECT_EQ (memory.predictNextSlot (signature), -1);
}

TEST_F (KeepBarsTest, APlaybackStartKeepsTheBarsAndSeparatesTheHistory)
{
    finishBar (signatureOf (1), 100);
    memory.markStepRecorded (3);
    ASSERT_EQ (memory.predictedSlot(), 0);

    memory.reset();

    EXPECT_EQ (occupiedSlots(), 1);
    EXPECT_EQ (memory.recordedSteps(), 0u);
    EXPECT_EQ (memory.predictedSlot(), -1);
    // The separator keeps a pattern from running across the playback start, while the entries
    // before it can still serve for predictions.
    EXPECT_EQ (history(), (std::vector<int> { 1, KeepBarsMemory::playbackStartEntry }));
}

TEST_F (KeepBarsTest, ModelSwapsKitChangesAndNewGroovesEmptyTheMemoryButPlaybackStartsDoNot)
{
    auto model = test::startOnlyModel (drumsVoice, drumsVoice);
    const auto runStep = [&] (juce::int64 step)
    {
        const StepTiming timing { 0, step, (int) (step % 16) };
        engine.processStep (model.get(), {}, midiOut, timing, 48000.0);
    };
    runStep (0);
    runStep (1);
    // The engine has noted the generation of the model it runs with. The model swap below only
    // raises the harness's count, and the difference is what empties the memory.
    ASSERT_EQ (memory.modelGeneration(), harness.modelGeneration.load());

    const struct
    {
        const char* what;
        std::function<void()> change;
        bool empties;
    } cases[] = {
        { "nothing", [] {}, false },
        { "playback start", [&] { engine.resetForPlaybackStart(); }, false },
        { "model swap", [&] { ++harness.modelGeneration; }, true },
        { "kit change", [&] { set (ParameterIds::drumkit, (float) ((engine.histories.selectedKitIndex() + 1) % 2)); },
          true },
        { "new groove", [&] { engine.startNewGroove(); }, true },
        { "new groove at the bar", [&] { engine.histories.requestNewGrooveAtNextBar(); }, true },
    };
    juce::int64 step = 2;
    int code = 1;
    for (const auto& c : cases)
    {
        // A bar kept just now, under input of its own.
        BarSignature heard;
        // The value grows with each case, giving entries 0x101, 0x102 and so on, so a bar kept by
        // an earlier case cannot be taken for this one.
        heard.closeStep (0, true, code++, -1);
        heard.turnBarOver (true);
        for (int s = 0; s < 16; ++s)
            memory.markStepRecorded (s);
        memory.storeFinishedBar (true, heard);
        ASSERT_GT (occupiedSlots(), 0) << c.what;

        // Goes to the last step of the current bar: 2 becomes 15, and 17 becomes 31. The change
        // then falls between that step and the bar line, where its effect is checked.
        step = (step / 16 + 1) * 16 - 1;
        runStep (step++); // step 15: the groove waits for the bar line
        c.change();
        runStep (step++); // the bar line
        EXPECT_EQ (occupiedSlots() == 0, c.empties) << c.what;
        EXPECT_EQ (memory.slotHistorySize() == 0, c.empties) << c.what;
    }
}

TEST_F (KeepBarsTest, TheSlotHistoryDropsItsOlderHalfWhenFull)
{
    // Fills the history to its capacity with the values 1 to 64. The next entry drops 1 to 32, so
    // 33 moves to index 0, 64 to index 31, and the new 99 lands at index 32.
    for (int i = 0; i < 64; ++i)
        memory.appendSlotHistory (i + 1);
    ASSERT_EQ (memory.slotHistorySize(), 64);

    memory.appendSlotHistory (99);

    ASSERT_EQ (memory.slotHistorySize(), 33);
    EXPECT_EQ (memory.slotHistoryEntry (0), 33);
    EXPECT_EQ (memory.slotHistoryEntry (31), 64);
    EXPECT_EQ (memory.slotHistoryEntry (32), 99);
}

TEST_F (KeepBarsTest, KeptNotesFollowANoteMapButDrumHitsAndEmptySlotsDoNot)
{
    auto pitched = stepWithToken (3); // note 63
    auto drum = pitched;
    drum.content.notes[0].hitMask = 1;
    drum.tokenNote = -1;
    memory.barStep (0) = pitched;
    memory.barStep (1) = drum;
    // Stored twice under different input, this fills slots 0 and 1. After the clear the third bar
    // takes slot 0 again, which leaves slot 1 with id 0 and its old notes.
    finishBarAsRecorded (signatureOf (1));
    finishBarAsRecorded (signatureOf (2));
    memory.clear(); // both slots empty, steps left behind
    finishBarAsRecorded (signatureOf (3));
    ASSERT_EQ (memory.slot (1).id, 0u);

    memory.mapKeptNotes ([] (int note) { return note + 2; });

    // Both the stored slot and the record of the running bar have to follow the map, or a bar
    // would be filed with notes from before the change.
    const GeneratedStep* pitchedSteps[] = { &memory.slot (0).steps[0], &memory.barStep (0) };
    for (const auto* step : pitchedSteps)
    {
        EXPECT_EQ (step->content.notes[0].note, 65);
        EXPECT_EQ (step->tokenNote, 65);
    }
    EXPECT_EQ (memory.slot (0).steps[1].content.notes[0].note, 63) << "a drum hit is no pitch";
    EXPECT_EQ (memory.slot (0).steps[1].tokenNote, -1);
    EXPECT_EQ (memory.slot (1).steps[0].content.notes[0].note, 63) << "an empty slot stays as it is";
}

//==============================================================================
namespace
{
constexpr juce::int64 samplesPerStep = 6000; // 16th steps at 120 bpm and 48 kHz
constexpr juce::int64 samplesPerBar = 16 * samplesPerStep;

/** Drum input, melodic output, eight equally likely one-step notes at every step of the bar. */
std::unique_ptr<Model> answeringModel()
{
    modelwriter::Node root;
    for (int s = 0; s < 16; ++s)
    {
        auto& position = root.path ({ test::positionToken (s) });
        // The tokens run from 0x10C to 0x113 with equal weights. A bar generated afresh is thus
        // very unlikely to repeat sixteen earlier choices by chance, which the comparisons below
        // depend on.
        for (std::uint32_t interval = 0; interval < 8; ++interval)
            position.add (0x100 | (12 + interval), 1.0f);
    }
    auto model = test::loadBytes (modelwriter::writeVersion1 (root));
    model->info.inputVoice = drumsVoice;
    model->info.outputVoice = melodyVoice;
    return model;
}

/** One bar of kick, hats and, when asked for, a snare at the step that differs. */
std::vector<test::BlockDriver::TimedEvent> drumBar (int extraSnareStep = -1)
{
    std::vector<test::BlockDriver::TimedEvent> events;
    for (int s = 0; s < 16; ++s)
    {
        // Kicks fall on steps 0, 4, 8 and 12 and hats on 2, 6, 10 and 14. The extra snare is heard
        // only at an odd step, as an even one already has its note; the default -1 matches no
        // step.
        const int note = s % 4 == 0 ? 36 : (s % 2 == 0 ? 42 : (s == extraSnareStep ? 38 : -1));
        if (note < 0)
            continue;
        // Ten samples after the boundary puts the hit clearly inside its step: the snare at step 5
        // sounds at 30010.
        const auto at = s * samplesPerStep + 10;
        events.push_back ({ at, juce::MidiMessage::noteOn (10, note, (juce::uint8) 100) });
        events.push_back ({ at + 100, juce::MidiMessage::noteOff (10, note) });
    }
    return events;
}

struct PlayedBar
{
    std::vector<GeneratedStep> steps;
    // The time can be negative. A note-on at sample 95999 counts for bar 1, because (95999 + 3000)
    // / 96000 is 1, and is given as -1.
    std::vector<std::pair<juce::int64, int>> noteOns; ///< generated note-ons: time in the bar, note
};

/** An engine holding the answering model, played from the start of the timeline one bar at a time. */
class KeepBarsPlaying : public ::testing::Test
{
protected:
    olvanto::test::EngineHarness harness;
    EngineInspector engine { harness.engine };
    juce::int64 nextBlockStart = 0; ///< the next block's first sample
    int barsPlayed = 0;
    // Kept across bars, like the note-ons: a bar of 96000 samples is no multiple of the 512-sample
    // block, so the last block of bar 0 ends at 96256 and has already run the first step of bar 1.
    std::vector<GeneratedStep> records;               ///< by absolute step
    std::vector<std::pair<juce::int64, int>> noteOns; ///< absolute time, note

    void SetUp() override
    {
        harness.useModel (answeringModel());
        harness.setParameterPlainValue (ParameterIds::variation, 1.0f);
        harness.setParameterPlainValue (ParameterIds::minduration, 1.0f);
        harness.setParameterPlainValue (ParameterIds::maxduration, 1.0f);
        harness.engine.resetForPlaybackStart();
    }

    /** Plays the next bar with the given input (times in the bar) and answers each step's record as the
        generator left it, and the generated note-ons. A block may run the first step of the next bar. */
    PlayedBar playBar (const std::vector<test::BlockDriver::TimedEvent>& input)
    {
        constexpr int blockSize = 512;
        const auto bar = barsPlayed++;
        const auto barStart = bar * samplesPerBar;
        std::size_t nextInput = 0;
        while (nextBlockStart < barStart + samplesPerBar)
        {
            const auto blockStart = nextBlockStart;
            juce::MidiBuffer blockInput;
            for (; nextInput < input.size() && barStart + input[nextInput].time < blockStart + blockSize; ++nextInput)
                blockInput.addEvent (input[nextInput].message, (int) (barStart + input[nextInput].time - blockStart));

            // A block is much shorter than a step's 6000 samples, so it can start at most one
            // step, and comparing the step before and after the block misses none.
            const int stepBefore = harness.currentStep.load();
            const auto& output = harness.playBlock (blockInput, blockSize, harness.playingAt (blockStart));
            for (const auto& e : test::eventsOf (output))
                if (e.message.isNoteOn() && e.message.getChannel() == 1)
                    noteOns.emplace_back (blockStart + e.sample, e.message.getNoteNumber());
            nextBlockStart += blockSize;

            const int step = harness.currentStep.load();
            if (step != stepBefore)
            {
                records.resize (std::max (records.size(), (std::size_t) step + 1));
                // Copied at once, because the record has only sixteen places and the same step of
                // the next bar overwrites this one.
                records[(std::size_t) step] = engine.keepBars.barStep (step % 16);
            }
        }

        PlayedBar played;
        played.steps.assign (records.begin() + bar * 16, records.begin() + bar * 16 + 16);
        // By the nearest step: a block that ends on a boundary runs that step at its last sample.
        for (const auto& [time, note] : noteOns)
            if ((time + samplesPerStep / 2) / samplesPerBar == bar)
                played.noteOns.emplace_back (time - barStart, note);
        return played;
    }

    int occupiedSlotCount() const
    {
        int count = 0;
        for (int i = 0; i < KeepBarsMemory::numSlots; ++i)
            count += engine.keepBars.slot (i).id != 0 ? 1 : 0;
        return count;
    }

    static bool sameStep (const GeneratedStep& a, const GeneratedStep& b)
    {
        // Comparing the first note is enough here, since the answering model gives one note per
        // step.
        return a.hasContent == b.hasContent && a.hasToken == b.hasToken && a.token == b.token
               && a.tokenNote == b.tokenNote && a.content.noteCount == b.content.noteCount
               && a.content.notes[0].note == b.content.notes[0].note
               && a.content.notes[0].velocity == b.content.notes[0].velocity;
    }
};
} // namespace

TEST_F (KeepBarsPlaying, ABarHeardBeforeGetsItsAnswerBackUntilTheInputDeparts)
{
    harness.setParameterPlainValue (ParameterIds::keepbars, 1.0f);

    const auto first = playBar (drumBar());
    for (const auto& step : first.steps)
        ASSERT_TRUE (step.hasToken) << "every step of the first bar is generated";

    const auto again = playBar (drumBar());
    for (int s = 0; s < 16; ++s)
        EXPECT_TRUE (sameStep (again.steps[(std::size_t) s], first.steps[(std::size_t) s])) << "step " << s;
    EXPECT_EQ (again.noteOns.size(), 16u);
    EXPECT_EQ (again.noteOns, first.noteOns);
    EXPECT_EQ (occupiedSlotCount(), 1);

    // A snare at step 5: steps 0 to 5 are still answered from the memory, then the generator takes over.
    const auto departed = playBar (drumBar (5));
    // A step generated afresh may happen to equal the first bar's, so the steps after 5 are
    // counted and a single difference is enough.
    int regenerated = 0;
    for (int s = 0; s < 16; ++s)
    {
        const bool same = sameStep (departed.steps[(std::size_t) s], first.steps[(std::size_t) s]);
        if (s <= 5)
            EXPECT_TRUE (same) << "step " << s;
        else if (! same)
            ++regenerated;
    }
    EXPECT_GT (regenerated, 0);

    // The first input once more: it finds its own slot and adds none, so the second slot can only
    // be the bar with the snare.
    playBar (drumBar());
    EXPECT_EQ (occupiedSlotCount(), 2) << "the departed bar is kept as a bar of its own";
}

TEST_F (KeepBarsPlaying, WithoutKeepBarsTheSameInputIsAnsweredAfresh)
{
    const auto first = playBar (drumBar());
    const auto again = playBar (drumBar());
    int differing = 0;
    for (int s = 0; s < 16; ++s)
        differing += sameStep (again.steps[(std::size_t) s], first.steps[(std::size_t) s]) ? 0 : 1;
    // Some steps may agree by chance, so the test asks only that the two bars differ somewhere.
    EXPECT_GT (differing, 0);
    EXPECT_EQ (occupiedSlotCount(), 0);
}
