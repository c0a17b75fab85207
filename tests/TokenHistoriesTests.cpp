// The token histories and the ring of recent steps on their own.
#include "processor/models/DrumKit.h"
#include "processor/tokens/RecentSteps.h"
#include "processor/tokens/StepTokens.h"
#include "processor/tokens/TokenHistories.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Checks two records kept while tokens are generated: the histories of model and kit tokens, and a
// ring of 32 slots for recent steps. A history test selects a kit or follows a model generation,
// closes steps and then compares the whole token lists. Requests for a kit restart or a new groove
// stay pending until a bar start or a take uses them up. The ring finds a step by its slot and by
// the step number stored there, so an overwritten step is not mistaken for its successor.
constexpr std::uint32_t start = vorn::tokens::startToken;
using Tokens = std::vector<std::uint32_t>;
} // namespace

TEST (TokenHistories, APlaybackStartEmptiesTheHistoriesButKeepsTheKitAndTheRequests)
{
    // Declared before the histories, which keep a pointer to it, so the kit outlives them.
    DrumKit kit;
    kit.foldsVelocity = true;
    TokenHistories histories;
    histories.selectKit (2, &kit);
    // Every value is moved away from its initial state before the reset, so the checks can tell
    // what was cleared from what was kept.
    histories.followModelGeneration (3, false);
    histories.setPendingKitToken (0x9);
    histories.closeStep (0x41, 1);
    histories.requestKitRestart();
    histories.requestNewGrooveAtNextBar();

    histories.reset();
    EXPECT_TRUE (histories.modelHistory().empty());
    EXPECT_TRUE (histories.kitHistory().empty());
    EXPECT_EQ (histories.pendingKitToken(), 0u);
    EXPECT_TRUE (histories.isStartTokenPending());
    // With no generation remembered, the next model counts as new whatever its number, and the
    // pending start token can go in front of its history.
    EXPECT_EQ (histories.modelGeneration(), -1);
    EXPECT_EQ (histories.selectedKitIndex(), 2);
    EXPECT_EQ (histories.selectedKit(), &kit);
    EXPECT_TRUE (histories.kitFoldsVelocity());
    EXPECT_TRUE (histories.isKitRestartPending());
    EXPECT_TRUE (histories.isNewGrooveAtNextBarPending());
    // Clearing must keep the reserved storage, so that appending tokens up to this capacity does
    // not allocate again.
    EXPECT_GE (histories.modelHistory().capacity(), TokenHistories::capacity);
    EXPECT_GE (histories.kitHistory().capacity(), TokenHistories::capacity);
}

TEST (TokenHistories, OnlyTheFirstModelOfAPerformanceBeginsWithTheStartToken)
{
    TokenHistories histories;
    // The second argument marks a raw model. It leaves the start token pending, which is why
    // generation 2 can still receive it.
    histories.followModelGeneration (1, true);
    EXPECT_EQ (histories.modelHistory(), Tokens {}) << "a raw model never gets one";
    histories.followModelGeneration (2, false);
    EXPECT_EQ (histories.modelHistory(), Tokens { start });
    histories.followModelGeneration (2, false);
    EXPECT_EQ (histories.modelHistory(), Tokens { start }) << "the same generation changes nothing";

    histories.setPendingKitToken (0x5);
    // Closing a step adds to both histories: 0x41 goes to the model's, and the pending kit token
    // 0x5 is combined with the second argument, 1, for the kit's. It also ends the wait for the
    // start token, so generation 3 below begins empty.
    histories.closeStep (0x41, 1);
    EXPECT_EQ (histories.modelHistory(), (Tokens { start, 0x41 }));
    EXPECT_EQ (histories.kitHistory(), Tokens { vorn::tokens::kitHistoryToken (0x5, 1, false) });
    EXPECT_FALSE (histories.isStartTokenPending());
    histories.followModelGeneration (3, false);
    EXPECT_EQ (histories.modelHistory(), Tokens {}) << "a swap during the performance starts without it";
}

TEST (TokenHistories, KitHistoriesRestartWhenEmptyAtBarsWithBoundariesOrOnRequest)
{
    // The rule behind the table: an empty history restarts at once, while a filled one needs a bar
    // start together with either a boundary or a request.
    const struct
    {
        const char* name;
        bool empty, barStart, barBoundary, requested, restarts;
    } cases[] = {
        { "empty", true, false, false, false, true },
        { "bar with boundaries", false, true, true, false, true },
        { "bar on request", false, true, false, true, true },
        { "bar without either", false, true, false, false, false },
        { "request waits for the bar", false, false, true, true, false },
    };
    for (const auto& c : cases)
    {
        TokenHistories histories;
        if (! c.empty)
            histories.replaceKitHistory ({ 0x7, 0x8 });
        if (c.requested)
            histories.requestKitRestart();
        histories.restartKitHistoryIfDue (c.barStart, c.barBoundary);
        EXPECT_EQ (histories.kitHistory(), c.restarts ? Tokens { start } : (Tokens { 0x7, 0x8 })) << c.name;
        // A request is used up only by a restart. In the last row there is no bar start, so it
        // stays pending for a later call.
        EXPECT_EQ (histories.isKitRestartPending(), c.requested && ! c.restarts) << c.name;
    }

    TokenHistories histories;
    histories.replaceKitHistory ({ 1, 2, 3, 4 });
    histories.restartKitPhrase (2);
    EXPECT_EQ (histories.kitHistory(), (Tokens { start, 3, 4 })) << "the newest two stay behind the start token";
    // Asking for more tokens than the three held keeps them all, including the earlier start
    // token, so two start tokens now stand in front of 3 and 4.
    histories.restartKitPhrase (9);
    EXPECT_EQ (histories.kitHistory(), (Tokens { start, start, 3, 4 }));
}

TEST (TokenHistories, ANewGrooveAtTheBarIsTakenOnce)
{
    TokenHistories histories;
    EXPECT_FALSE (histories.takeNewGrooveAtNextBar());
    histories.requestNewGrooveAtNextBar();
    EXPECT_TRUE (histories.isNewGrooveAtNextBarPending());
    // Taking returns the pending request and clears it in one call, so the next call finds nothing
    // and a single request gives one new groove.
    EXPECT_TRUE (histories.takeNewGrooveAtNextBar());
    EXPECT_FALSE (histories.takeNewGrooveAtNextBar());
}

TEST (TokenHistories, SelectingAKitRestartsItsHistoryAndFollowsItsVelocityFolding)
{
    DrumKit folding;
    folding.foldsVelocity = true;
    TokenHistories histories;
    histories.replaceKitHistory ({ 1, 2 });
    histories.selectKit (1, &folding);
    EXPECT_TRUE (histories.kitHistory().empty());
    EXPECT_EQ (histories.kitTrie(), nullptr) << "a kit without a loaded file has no trie";
    // The kit's folding flag is passed on when the token is made, so the same arguments give the
    // unfolded token once no kit is selected.
    EXPECT_EQ (histories.makeKitHistoryToken (0x1, 5), vorn::tokens::kitHistoryToken (0x1, 5, true));

    histories.selectKit (0, nullptr);
    EXPECT_EQ (histories.selectedKit(), nullptr);
    EXPECT_FALSE (histories.kitFoldsVelocity());
    EXPECT_EQ (histories.makeKitHistoryToken (0x1, 5), vorn::tokens::kitHistoryToken (0x1, 5, false));
}

//==============================================================================
TEST (RecentSteps, FindAnswersOnlyTheStepASlotWasWrittenFor)
{
    RecentSteps recent;
    EXPECT_EQ (recent.find (0), nullptr) << "empty slots hold step -1";
    // Slot 31 is empty and holds step -1, so comparing step numbers alone would report a match.
    // Negative steps have to be turned away first.
    EXPECT_EQ (recent.find (-1), nullptr);

    // 37 mod 32 is 5, so this fills slot 5. Steps 5 and 69 share that slot, and only the stored
    // step number tells them apart.
    recent.record (37, 0x40e, 62);
    ASSERT_NE (recent.find (37), nullptr);
    EXPECT_EQ (recent.find (37)->token, 0x40eu);
    EXPECT_EQ (&recent.slot (5), recent.find (37)) << "slot = step mod 32";
    EXPECT_EQ (recent.find (5), nullptr) << "the same slot, an older step";
    EXPECT_EQ (recent.find (69), nullptr) << "the same slot, a later step";

    // In C++ -3 % 32 is -3, which is no valid index, so the slot has to be wrapped to 29.
    recent.record (-3, 0x100, 60);
    EXPECT_EQ (recent.slot (29).step, -3) << "steps before the timeline's start wrap to a slot too";
    EXPECT_EQ (recent.find (-3), nullptr) << "but are never found";

    recent.reset();
    for (const auto& slot : recent)
    {
        EXPECT_EQ (slot.step, -1);
        EXPECT_EQ (slot.token, 0u);
        EXPECT_EQ (slot.note, -1);
    }
}

TEST (RecentSteps, MoveNotesLeavesStepsWithoutANoteAlone)
{
    RecentSteps recent;
    recent.record (1, 0x100, 60);
    recent.record (2, 0x00c, -1);
    // The function must be applied to real notes only: 60 becomes 65, but -1 means no note and
    // would turn into note 4.
    recent.moveNotes ([] (int note) { return note + 5; });
    EXPECT_EQ (recent.slot (1).note, 65);
    EXPECT_EQ (recent.slot (2).note, -1);
    EXPECT_EQ (recent.slot (3).note, -1);
}
