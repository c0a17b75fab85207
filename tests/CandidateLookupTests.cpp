#include "processor/parameters/ParameterIds.h"
#include "processor/candidates/Sampling.h"

#include "support/AllocationCounter.h"
#include "support/ModelFixtures.h"
#include "support/ModelTestTries.h"
#include "support/EngineHarness.h"
#include "support/EngineInspector.h"

#include <gtest/gtest.h>

#include <vector>

using namespace olvanto;

namespace
{
// History tokens (newest last in a history) and output tokens: duration code in bits 8-11.
constexpr std::uint32_t newest = 0x45, older = 0x83, oldest = 0xc7;
// The low byte of a melodic token is an interval code, where 12 is the reference note itself: with
// reference 60, noteA is 60 and noteB (code 14) is 62. A duration code of 0 makes the token a
// rest, whatever its low byte holds.
constexpr std::uint32_t noteA = 0x10c, noteB = 0x20e, noteC = 0x30c, rest = 0x00c;
constexpr int stepWithPosition = 3, stepWithoutPosition = 5;

// Copies the entries out, so the result no longer depends on the storage the span points into.
std::vector<TrieEntry> entriesOf (CandidateSpan span)
{
    return { span.entries, span.entries + span.count };
}

::testing::AssertionResult listIs (CandidateSpan span, const std::vector<TrieEntry>& expected)
{
    // The counts are compared first, so the loop below cannot read past the end of the span. Order
    // matters too: entry i must match expected entry i, with a tolerance of 1e-5 on the weight
    // only.
    if (span.count != (int) expected.size())
        return ::testing::AssertionFailure() << "count " << span.count << ", expected " << expected.size();
    int i = 0;
    for (const auto& e : expected)
    {
        const auto& got = span.entries[i];
        if (got.token != e.token || std::abs (got.weight - e.weight) > 1.0e-5f)
            return ::testing::AssertionFailure()
                   << "entry " << i << ": {" << got.weight << ", 0x" << std::hex << got.token << "}, expected {"
                   << std::dec << e.weight << ", 0x" << std::hex << e.token << "}";
        ++i;
    }
    return ::testing::AssertionSuccess();
}

/** Depth 1 offers A and B, depth 2 offers A alone, depth 3 only a rest; step 3 has a position distribution. */
modelwriter::Node makeContextTrie()
{
    // Paths run from the newest token to the oldest, the reverse of a history. The weights within
    // a node need not sum to 1: depth 1 holds 0.25 + 0.25, which lets the tests tell raw lists
    // from normalised ones. A position distribution hangs directly below the root under its own
    // position token.
    modelwriter::Node root;
    root.path ({ newest }).add (noteA, 0.25f).add (noteB, 0.25f);
    root.path ({ newest, older }).add (noteA, 0.5f);
    root.path ({ newest, older, oldest }).add (rest, 1.0f);
    root.path ({ test::positionToken (stepWithPosition) }).add (noteC, 1.0f);
    return root;
}

class CandidateLookupTest : public ::testing::Test
{
protected:
    olvanto::test::EngineHarness harness;
    EngineInspector engine { harness.engine };

    void set (const juce::String& id, float plain) { harness.setParameterPlainValue (id, plain); }

    // The voices are set by hand after loading because they change the outcome: the output voice
    // decides what counts as a rest, and the pair of voices decides whether repeat has a share at
    // its neutral setting.
    std::unique_ptr<Model> load (const modelwriter::Bytes& bytes, int inputVoice = bassVoice,
                                 int outputVoice = melodyVoice)
    {
        auto model = test::loadBytes (bytes);
        model->info.inputVoice = inputVoice;
        model->info.outputVoice = outputVoice;
        return model;
    }

    CandidateSpan lookUp (const Model& model, std::initializer_list<std::uint32_t> history, int stepInBar,
                          int firstStyle = -1, int secondStyle = -1)
    {
        engine.histories.replaceModelHistory (history);
        return engine.getModelCandidates (model, stepInBar, firstStyle, secondStyle);
    }
};
} // namespace

//==============================================================================
TEST_F (CandidateLookupTest, TheWalkFollowsTheNewestTokensAndKeepsNodesWithEntries)
{
    modelwriter::Node root;
    root.path ({ newest }).add (noteA, 1.0f);
    // The walk has to continue through this empty node, or the depth 3 match below it would be
    // lost; hence the expected depths 1 and 3 without 2.
    root.path ({ newest, older }); // no entries: passed through, not a match
    root.path ({ newest, older, oldest }).add (noteB, 1.0f);
    const auto model = load (modelwriter::writeVersion1 (root));

    // The depth limit counts levels walked, not matches found: with a limit of 2 the walk ends on
    // the empty node, leaving only depth 1. In the last case bits 25 and above are set in two
    // tokens, and they must still find the same children.
    const struct
    {
        const char* name;
        std::vector<std::uint32_t> history;
        int maxDepth;
        std::vector<int> depths;
    } cases[] = {
        { "full path", { oldest, older, newest }, 3, { 1, 3 } },
        { "longer history", { 0x99, oldest, older, newest }, 4, { 1, 3 } },
        { "depth limit", { oldest, older, newest }, 2, { 1 } },
        { "mismatch stops the walk", { oldest, 0x99, newest }, 3, { 1 } },
        { "newest unknown", { older, 0x99 }, 2, {} },
        { "empty history", {}, 0, {} },
        { "high token bits ignored", { oldest | 0x2000000u, older, newest | 0xfe000000u }, 3, { 1, 3 } },
    };
    std::vector<ContextMatch> matches;
    matches.reserve (64);
    for (const auto& c : cases)
    {
        // A leftover match is planted before each call. The expected depths do not include it, so
        // collecting has to clear the vector rather than append to it.
        matches.push_back ({});
        CandidateLookup::collectContextMatches (model->getRootNode(), c.history.data(), (int) c.history.size(),
                                                c.maxDepth, matches);
        std::vector<int> depths;
        for (const auto& m : matches)
        {
            depths.push_back (m.depth);
            EXPECT_GT (m.node->getEntryCount(), 0) << c.name;
        }
        EXPECT_EQ (depths, c.depths) << c.name;
    }
}

TEST_F (CandidateLookupTest, ContinuityOneAnswersTheDeepestUsableContextAlone)
{
    auto trie = makeContextTrie();
    const auto model = load (modelwriter::writeVersion1 (trie));
    set (ParameterIds::continuity, 1.0f);

    const auto span = lookUp (*model, { oldest, older, newest }, stepWithPosition);
    // At continuity 1 no blending takes place. The depth 3 node wins although it holds nothing but
    // a rest, since rests are still accepted here.
    EXPECT_TRUE (listIs (span, { { 1.0f, rest } })) << "norest off: the rest context is the deepest usable";
    EXPECT_GE ((const void*) span.entries, model->data.getData()) << "answered in place from the model data";

    // With rests refused, depth 3 has no acceptable entry and the search falls back to depth 2,
    // which offers noteA at its stored weight of 0.5.
    set (ParameterIds::norest, 1.0f);
    EXPECT_TRUE (listIs (lookUp (*model, { oldest, older, newest }, stepWithPosition), { { 0.5f, noteA } }))
        << "a context offering only rests is skipped";
    // Only the newest token matches, so depth 1 answers. Its weights stay at 0.25 each; a
    // normalised list would show 0.5 each.
    EXPECT_TRUE (listIs (lookUp (*model, { 0x99, newest }, stepWithPosition), { { 0.25f, noteA }, { 0.25f, noteB } }))
        << "back-off to the shallower context, unnormalised model order";
    EXPECT_TRUE (listIs (lookUp (*model, { 0x99 }, stepWithPosition), { { 1.0f, noteC } })) << "position fallback";
    // Step 5 has no position distribution, so with no matching context nothing is left to offer
    // and the list is empty.
    EXPECT_EQ (lookUp (*model, { 0x99 }, stepWithoutPosition).count, 0);
    EXPECT_TRUE (listIs (lookUp (*model, {}, stepWithPosition), { { 1.0f, noteC } })) << "empty history";
}

TEST_F (CandidateLookupTest, ContinuityBlendsShorterContextsIntoTheLongest)
{
    const auto model = load (modelwriter::writeVersion1 (makeContextTrie()));
    set (ParameterIds::norest, 1.0f);

    set (ParameterIds::continuity, 0.0f);
    // Depth 3 drops out because it offers only a rest. Depths 2 and 1 then count equally at
    // continuity 0, giving noteA 0.75 and noteB 0.25, which already sum to 1.
    EXPECT_TRUE (listIs (lookUp (*model, { oldest, older, newest }, stepWithoutPosition),
                         { { 0.75f, noteA }, { 0.25f, noteB } }))
        << "equal tokens of two contexts merge (0.5 + 0.25) before normalisation";
    // The position adds noteC with weight 1 and brings the sum to 2, so every weight is halved: 1,
    // 0.75 and 0.25 become 0.5, 0.375 and 0.125. The list comes back heaviest first.
    EXPECT_TRUE (listIs (lookUp (*model, { oldest, older, newest }, stepWithPosition),
                         { { 0.5f, noteC }, { 0.375f, noteA }, { 0.125f, noteB } }))
        << "the position distribution counts as much as the others";

    // Each further context is scaled by another factor of 1 - 0.9. The skipped rest context uses
    // up no factor, so depth 2 still counts in full, depth 1 by 0.1 and the position by 0.01.
    set (ParameterIds::continuity, 0.9f);
    // A: 0.5 + 0.1 x 0.25, B: 0.1 x 0.25, C: 0.01 x 1; sum 0.56.
    EXPECT_TRUE (listIs (lookUp (*model, { oldest, older, newest }, stepWithPosition),
                         { { 0.525f / 0.56f, noteA }, { 0.025f / 0.56f, noteB }, { 0.01f / 0.56f, noteC } }));
}

TEST_F (CandidateLookupTest, TheMixKeepsTheSixtyThreeHeaviestTokens)
{
    modelwriter::Node root;
    auto& shallow = root.path ({ newest });
    auto& deep = root.path ({ newest, older });
    // The two contexts share no token, so nothing merges and 126 candidates compete for 63 places.
    for (std::uint32_t i = 0; i < 63; ++i)
    {
        deep.add (0x100 + i, 1.0f + (float) i);
        shallow.add (0x200 + i, 0.5f + (float) i); // weighs half after continuity 0.5
    }
    const auto model = load (modelwriter::writeVersion1 (root));
    set (ParameterIds::continuity, 0.5f);

    const auto list = entriesOf (lookUp (*model, { older, newest }, stepWithoutPosition));
    ASSERT_EQ (list.size(), 63u);
    float sum = 0.0f;
    for (size_t i = 0; i < list.size(); ++i)
    {
        sum += list[i].weight;
        if (i > 0)
        {
            EXPECT_GE (list[i - 1].weight, list[i].weight) << i;
        }
    }
    // Normalisation has to follow the cut. If the weights were scaled while all 126 were present,
    // the 63 that remain would sum to less than 1.
    EXPECT_NEAR (sum, 1.0f, 1.0e-5f);
    EXPECT_EQ (list.front().token, 0x100u + 62u);
    // Deep weights 1, 2 .. 63 against shallow ones 0.25, 0.75 .. 31.25: the 63 heaviest are deep 22..63 and
    // shallow 21.25..31.25.
    int deepCount = 0;
    // Bits 8-11 tell the contexts apart: 1 for deep tokens, 2 for shallow ones. Deep weights 22 to
    // 63 give 42 entries, and shallow weights 21.25 to 31.25 in steps of 0.5 give the other 21.
    for (const auto& e : list)
        deepCount += (e.token & 0xf00) == 0x100 ? 1 : 0;
    EXPECT_EQ (deepCount, 42);
}

TEST_F (CandidateLookupTest, StylesReplaceTheDistributionOfTheirNodes)
{
    const auto trie = makeContextTrie();
    modelwriter::Style acid;
    acid.name = "acid";
    // A style refers to a base node by its packed offset, so the offset must be taken from the
    // same trie that is written with it. Here the style gives the depth 2 node noteB in place of
    // noteA.
    acid.addNode (modelwriter::packedNodeOffset (trie, { newest, older }), { { 1.0f, noteB } });
    const auto model = load (modelwriter::writeVersion2 (trie, { acid }));
    set (ParameterIds::continuity, 1.0f);
    set (ParameterIds::norest, 1.0f);

    // Style 0 must work from either slot. Depth 3 is skipped as a rest, depth 2 answers with the
    // style's noteB, and without a style the same lookup returns the base noteA at 0.5.
    EXPECT_TRUE (listIs (lookUp (*model, { oldest, older, newest }, 0, 0, -1), { { 1.0f, noteB } }));
    EXPECT_TRUE (listIs (lookUp (*model, { oldest, older, newest }, 0, -1, 0), { { 1.0f, noteB } }));
    EXPECT_TRUE (listIs (lookUp (*model, { oldest, older, newest }, 0), { { 0.5f, noteA } }));
}

TEST_F (CandidateLookupTest, RawModelsHaveNoPositionFallback)
{
    modelwriter::Node root;
    root.path ({ 5 }).add (0x0102, 1.0f);
    const auto model = load (modelwriter::writeRaw (root));
    ASSERT_TRUE (model->isRaw);
    // The single trained token answers at its stored weight. An unknown token then gives an empty
    // list, since there is no position to fall back on.
    EXPECT_TRUE (listIs (lookUp (*model, { 5 }, 0), { { 1.0f, 0x0102 } }));
    EXPECT_EQ (lookUp (*model, { 6 }, 0).count, 0);
}

TEST_F (CandidateLookupTest, RestFilterByListKind)
{
    const auto drums = load (modelwriter::writeVersion1 (makeContextTrie()), melodyVoice, drumsVoice);
    const auto melody = load (modelwriter::writeVersion1 (makeContextTrie()));
    const struct
    {
        const Model* model;
        bool fromKit;
        std::uint32_t token;
        bool norestOff, norestOn;
    } cases[] = {
        { melody.get(), false, 0x10c, true, true }, { melody.get(), false, 0x00c, true, false },
        { melody.get(), false, 0x100, true, true }, { drums.get(), false, 0x100, true, false },
        { drums.get(), false, 0x13f, true, true },  { drums.get(), false, 0x0c1, true, false },
        { drums.get(), false, 0x1c0, true, false }, { nullptr, true, 0x0, true, false },
        { nullptr, true, 0x1, true, true },         { nullptr, true, 0x100, true, true },
    };
    for (bool norest : { false, true })
    {
        set (ParameterIds::norest, norest ? 1.0f : 0.0f);
        for (const auto& c : cases)
            EXPECT_EQ (engine.acceptCandidate (c.model, c.fromKit, c.token), norest ? c.norestOn : c.norestOff)
                << std::hex << c.token << " norest " << norest << " kit " << c.fromKit;
    }
}

//==============================================================================
TEST_F (CandidateLookupTest, KitListsWalkTheKitHistoryAndAlwaysTakeThePositionDistribution)
{
    constexpr std::uint32_t bd = 0x1, sd = 0x8, nothing = 0x0;
    modelwriter::Node root;
    root.path ({ Model::startToken }).add (bd, 0.75f).add (sd, 0.25f);
    root.path ({ Model::startToken, 0x1 }).add (nothing, 1.0f);
    root.path ({ test::positionToken (2) }).add (nothing, 1.0f);
    DrumKit kit;
    ASSERT_TRUE (loadDrumKitFromData (test::toBlock (modelwriter::writeKit (root, 0)), kit));
    engine.histories.selectKit (0, &kit);
    set (ParameterIds::norest, 1.0f);

    set (ParameterIds::continuity, 1.0f);
    engine.histories.replaceKitHistory ({ 0x1, Model::startToken });
    EXPECT_TRUE (listIs (engine.getKitCandidates (0), { { 0.75f, bd }, { 0.25f, sd } }))
        << "the deepest context offers only silence";
    engine.histories.replaceKitHistory ({ 0x99 });
    EXPECT_TRUE (listIs (engine.getKitCandidates (2), { { 1.0f, nothing } }))
        << "the position distribution needs no accepted entry";
    EXPECT_EQ (engine.getKitCandidates (1).count, 0);

    set (ParameterIds::continuity, 0.0f);
    engine.histories.replaceKitHistory ({ 0x1, Model::startToken });
    EXPECT_TRUE (listIs (engine.getKitCandidates (2), { { 0.5f, nothing }, { 0.375f, bd }, { 0.125f, sd } }));
}

TEST_F (CandidateLookupTest, LockScalesTheLockedLanesAfterAnInputHit)
{
    const TrieEntry list[] = { { 0.5f, 0x1 }, { 0.3f, 0x4 }, { 0.2f, 0x100 } }; // bd, sd, lt
    const CandidateSpan span { list, 3 };
    engine.barSignature.closeStep (6, true, 1, -1); // a bd at step 6 of the bar before
    engine.barSignature.turnBarOver (true);

    const struct
    {
        float lock;
        int inputVoice;
        std::vector<TrieEntry> expected; // empty: the list is answered unchanged
    } cases[] = {
        { 0.0f, drumsVoice, {} },
        { 1.0f, drumsVoice, { { 16.0f / 16.5f, 0x1 }, { 0.3f / 16.5f, 0x4 }, { 0.2f / 16.5f, 0x100 } } },
        { 1.0f, bassVoice, { { 16.0f / 16.5f, 0x1 }, { 0.3f / 16.5f, 0x4 }, { 0.2f / 16.5f, 0x100 } } },
        { -1.0f,
          drumsVoice,
          { { 0.3f / 0.515625f, 0x4 }, { 0.2f / 0.515625f, 0x100 }, { 0.015625f / 0.515625f, 0x1 } } },
        { 1.0f, melodyVoice, { { 9.6f / 16.5f, 0x4 }, { 6.4f / 16.5f, 0x100 }, { 0.5f / 16.5f, 0x1 } } },
        { 0.2f, drumsVoice, { { 1.0f / 1.5f, 0x1 }, { 0.3f / 1.5f, 0x4 }, { 0.2f / 1.5f, 0x100 } } },
    };
    for (const auto& c : cases)
    {
        set (ParameterIds::lock, c.lock);
        const auto shaped = engine.applyLock (span, 6 + 16, c.inputVoice);
        if (c.expected.empty())
            EXPECT_EQ (shaped.entries, list) << c.lock;
        else
        {
            ASSERT_EQ (shaped.count, 3);
            for (int i = 0; i < 3; ++i)
            {
                EXPECT_EQ (shaped.entries[i].token, c.expected[(size_t) i].token) << c.lock << " " << c.inputVoice;
                EXPECT_NEAR (shaped.entries[i].weight, c.expected[(size_t) i].weight, 1.0e-5f) << c.lock;
            }
        }
    }

    set (ParameterIds::lock, 1.0f);
    engine.barSignature.closeStep (6, false, 1, -1); // a note only held through the step
    engine.barSignature.turnBarOver (true);
    EXPECT_EQ (engine.applyLock (span, 6, drumsVoice).entries, list);
    engine.barSignature.reset(); // no bar heard yet
    EXPECT_EQ (engine.applyLock (span, 6, drumsVoice).entries, list);
}

//==============================================================================
class RepeatTest : public CandidateLookupTest
{
protected:
    // This initialiser calls a base class method, which works because the base part of the fixture
    // is built before the members declared here.
    std::unique_ptr<Model> melodyOverBass = load (modelwriter::writeVersion1 (makeContextTrie()));
    static constexpr std::int64_t step = 70;
    static constexpr int reference = 60;
    const TrieEntry list[3] = { { 0.5f, noteA }, { 0.3f, noteB }, { 0.2f, 0x110 } };

    void remember (std::int64_t at, std::uint32_t token, int note) { engine.recentSteps.record (at, token, note); }

    CandidateSpan shape (float repeat, const Model& model)
    {
        set (ParameterIds::repeat, repeat);
        return engine.applyRepeat ({ list, 3 }, step, model, reference);
    }
};

TEST_F (RepeatTest, TheTokenOfTwoBarsAgoTakesItsShare)
{
    // The recorded low byte 0x0f is not reused. The note is measured again from the current
    // reference, 62 - 60 + 12 = 14 (0x0e), while the duration code 4 stays, giving 0x40e.
    remember (step - 32, 0x40f, 62); // re-expressed against the reference: interval code 14
    // The share is 0.4 x (1 + repeat), and the listed weights are scaled by what is left. At
    // repeat 1 the token takes 0.8 and noteA falls from 0.5 to 0.5 x 0.2 = 0.1. At -0.5 the share
    // is 0.2, so noteA at 0.4 and noteB at 0.24 stay ahead of it.
    const struct
    {
        float repeat;
        std::vector<TrieEntry> expected;
    } cases[] = {
        { 1.0f, { { 0.8f, 0x40e }, { 0.1f, noteA }, { 0.06f, noteB }, { 0.04f, 0x110 } } },
        { 0.5f, { { 0.6f, 0x40e }, { 0.2f, noteA }, { 0.12f, noteB }, { 0.08f, 0x110 } } },
        { 0.0f, { { 0.4f, 0x40e }, { 0.3f, noteA }, { 0.18f, noteB }, { 0.12f, 0x110 } } },
        { -0.5f, { { 0.4f, noteA }, { 0.24f, noteB }, { 0.2f, 0x40e }, { 0.16f, 0x110 } } },
    };
    for (const auto& c : cases)
        EXPECT_TRUE (listIs (shape (c.repeat, *melodyOverBass), c.expected)) << c.repeat;
    // At -1 the share is 0, and the caller's own list comes back.
    EXPECT_EQ (shape (-1.0f, *melodyOverBass).entries, list) << "no share";
    const auto overDrums = load (modelwriter::writeVersion1 (makeContextTrie()), drumsVoice, bassVoice);
    EXPECT_EQ (shape (0.0f, *overDrums).entries, list) << "bass over drums has no base share";
    EXPECT_EQ (shape (1.0f, *overDrums).count, 4);
}

TEST_F (RepeatTest, TheRepeatTokenComesFromTwoBarsOrOneBarBack)
{
    const struct
    {
        const char* name;
        RecentStep twoBars, oneBar;
        std::vector<TrieEntry> expected; // empty: unchanged
    } cases[] = {
        { "listed token gains the share",
          { step - 32, 0x20f, 62 },
          {},
          { { 0.8f + 0.06f, noteB }, { 0.1f, noteA }, { 0.04f, 0x110 } } },
        { "13 semitones away: one bar back",
          { step - 32, 0x40f, 73 },
          { step - 16, 0x104, 48 },
          { { 0.8f, 0x100 }, { 0.1f, noteA }, { 0.06f, noteB }, { 0.04f, 0x110 } } },
        { "a rest is used as it is",
          { step - 32, 0x007, -1 },
          {},
          { { 0.8f, 0x007 }, { 0.1f, noteA }, { 0.06f, noteB }, { 0.04f, 0x110 } } },
        { "stale slots are ignored", { step - 64, 0x20f, 62 }, { step - 48, 0x20f, 62 }, {} },
        { "nothing within reach", { step - 32, 0x40f, 80 }, { step - 16, 0x40f, 40 }, {} },
        { "a note without a pitch", { step - 32, 0x40f, -1 }, {}, {} },
    };
    for (const auto& c : cases)
    {
        engine.recentSteps.reset();
        if (c.twoBars.step >= 0)
            remember (c.twoBars.step, c.twoBars.token, c.twoBars.note);
        if (c.oneBar.step >= 0)
            remember (c.oneBar.step, c.oneBar.token, c.oneBar.note);
        const auto shaped = shape (1.0f, *melodyOverBass);
        if (c.expected.empty())
            EXPECT_EQ (shaped.entries, list) << c.name;
        else
        {
            ASSERT_EQ (shaped.count, (int) c.expected.size()) << c.name;
            for (size_t i = 0; i < c.expected.size(); ++i)
            {
                EXPECT_EQ (shaped.entries[i].token, c.expected[i].token) << c.name << " " << i;
                EXPECT_NEAR (shaped.entries[i].weight, c.expected[i].weight, 1.0e-5f) << c.name << " " << i;
            }
        }
    }

    engine.recentSteps.reset();
    set (ParameterIds::repeat, 1.0f);
    remember (4, 0x10c, 60);
    EXPECT_EQ (engine.applyRepeat ({ list, 3 }, 20, *melodyOverBass, reference).entries[0].token, 0x10cu)
        << "before two bars have passed, one bar back";
}

TEST_F (RepeatTest, AFullListGivesUpItsLightestEntry)
{
    TrieEntry full[63];
    for (int i = 0; i < 63; ++i)
        full[i] = { 1.0f, 0x100u + (std::uint32_t) i };
    full[10].weight = 0.01f; // model order: the lightest need not be last
    remember (step - 32, 0x50f, 64);
    set (ParameterIds::repeat, 1.0f);

    const auto list63 = entriesOf (engine.applyRepeat ({ full, 63 }, step, *melodyOverBass, reference));
    ASSERT_EQ (list63.size(), 63u);
    EXPECT_EQ (list63.front().token, 0x510u);
    EXPECT_NEAR (list63.front().weight, 0.8f, 1.0e-6f);
    for (const auto& e : list63)
        EXPECT_NE (e.token, 0x10au) << "the lightest entry made room";

    const auto list62 = entriesOf (engine.applyRepeat ({ full, 62 }, step, *melodyOverBass, reference));
    ASSERT_EQ (list62.size(), 63u) << "a shorter list grows by the repeat token";
    EXPECT_EQ (list62.front().token, 0x510u);
    EXPECT_EQ (list62.back().token, 0x10au);
}

//==============================================================================
TEST_F (CandidateLookupTest, AFullLookupWithShapingAndSamplingAllocatesNothing)
{
    // Sixteen levels deep, every node 63 entries of its own tokens, plus a position distribution.
    modelwriter::Node root;
    std::vector<std::uint32_t> history;
    auto* node = &root;
    for (std::uint32_t level = 1; level <= 16; ++level)
    {
        node = &node->child (level);
        for (std::uint32_t i = 0; i < 63; ++i)
            node->add ((level << 12) | 0x100 | i, 1.0f + (float) i);
        history.insert (history.begin(), level);
    }
    auto& position = root.path ({ test::positionToken (3) });
    for (std::uint32_t i = 0; i < 63; ++i)
        position.add (0x200 | i, 1.0f);
    const auto model = load (modelwriter::writeVersion1 (root));

    DrumKit kit;
    ASSERT_TRUE (loadDrumKitFromData (test::toBlock (modelwriter::writeKit (root, 0)), kit));
    engine.histories.selectKit (0, &kit);
    engine.histories.replaceModelHistory (std::vector<std::uint32_t> (history.begin(), history.end()));
    engine.histories.replaceKitHistory (std::vector<std::uint32_t> (history.begin(), history.end()));
    engine.barSignature.closeStep (3, true, 1, -1);
    engine.barSignature.turnBarOver (true);
    engine.recentSteps.record (64, 0x30f, 62);
    set (ParameterIds::continuity, 0.5f);
    set (ParameterIds::lock, 1.0f);
    set (ParameterIds::repeat, 1.0f);
    set (ParameterIds::norest, 1.0f);

    juce::Random random (7);
    std::uint32_t chosen = 0;
    CandidateSpan modelList, kitList;
    bool sampled = false;
    {
        test::ScopedAllocationCount allocations;
        modelList = engine.applyRepeat (engine.getModelCandidates (*model, 3, -1, -1), 96, *model, 60);
        kitList = engine.applyLock (engine.getKitCandidates (3), 3, drumsVoice);
        auto accept = [this, &model] (std::uint32_t t) { return engine.acceptCandidate (model.get(), false, t); };
        sampled = sampleTopP (modelList, accept, 1.0, 0.9, random, chosen);
        sampled = sampleGumbel (
                      modelList, accept, 0.5, 0.9, 12345u, [] (std::uint32_t t) { return t; }, chosen)
                  && sampled;
        EXPECT_EQ (allocations.count(), 0);
    }
    EXPECT_TRUE (sampled);
    EXPECT_EQ (modelList.count, 63);
    EXPECT_EQ (modelList.entries[0].token, 0x30eu) << "the repeated note leads";
    EXPECT_EQ (kitList.count, 63);
    EXPECT_EQ (engine.candidates.lastModelMatches().size(), 16u);
}

//==============================================================================
// The lookup on its own: parameters of its own, a small model, and the history, kit, bar and recent steps it
// is handed; no harness.

namespace
{
// Member order matters: the cached parameters take the addresses of the four parameters above
// them, and the lookup is built from that cache. Lock and repeat start at 1, so both shapings act
// at full strength unless a test changes them.
struct LookupAlone
{
    juce::AudioParameterFloat continuity { juce::ParameterID { "continuity", 1 }, "Continuity", 0.0f, 1.0f, 0.0f };
    juce::AudioParameterFloat lock { juce::ParameterID { "lock", 1 }, "Lock", -1.0f, 1.0f, 1.0f };
    juce::AudioParameterFloat repeat { juce::ParameterID { "repeat", 1 }, "Repeat", -1.0f, 1.0f, 1.0f };
    juce::AudioParameterBool norest { juce::ParameterID { "norest", 1 }, "No Rest", false };
    CachedParameters parameters = [this]
    {
        CachedParameters p;
        p.continuity = &continuity;
        p.lock = &lock;
        p.repeat = &repeat;
        p.norest = &norest;
        return p;
    }();
    CandidateLookup lookup { parameters };
};
} // namespace

TEST (CandidateLookupAlone, ReadsOnlyWhatItIsHanded)
{
    LookupAlone alone;
    const auto model = test::loadBytes (modelwriter::writeVersion1 (makeContextTrie()));
    model->info.inputVoice = bassVoice;
    model->info.outputVoice = melodyVoice;
    const std::vector<std::uint32_t> history { older, newest };

    // Contexts deepest first (A; A and B; the position's C), each weighing (1 - continuity) times the last.
    const struct
    {
        float continuity;
        std::vector<TrieEntry> expected;
    } cases[] = {
        { 0.0f, { { 0.5f, noteC }, { 0.375f, noteA }, { 0.125f, noteB } } },
        { 0.5f, { { 0.625f, noteA }, { 0.25f, noteC }, { 0.125f, noteB } } },
        { 1.0f, { { 0.5f, noteA } } },
    };
    for (const auto& c : cases)
    {
        alone.continuity = c.continuity;
        EXPECT_TRUE (listIs (alone.lookup.getModelCandidates (*model, history, stepWithPosition, -1, -1), c.expected))
            << c.continuity;
    }
    // The two matches are the trie contexts at depths 2 and 1; the position distribution is not
    // counted among them.
    EXPECT_EQ (alone.lookup.lastModelMatches().size(), 2u);
    EXPECT_EQ (alone.lookup.getModelCandidates (*model, {}, stepWithoutPosition, -1, -1).count, 0)
        << "no history, no position distribution";

    // The kit walks its own root index with the history handed to it.
    modelwriter::Node kitRoot;
    kitRoot.path ({ Model::startToken }).add (0x1, 1.0f);
    DrumKit kit;
    ASSERT_TRUE (loadDrumKitFromData (test::toBlock (modelwriter::writeKit (kitRoot, 0)), kit));
    EXPECT_TRUE (listIs (alone.lookup.getKitCandidates (kit, { Model::startToken }, 0), { { 1.0f, 0x1 } }));
    EXPECT_EQ (alone.lookup.getKitCandidates (DrumKit {}, { Model::startToken }, 0).count, 0) << "no trie";

    // Lock shapes only after an input hit at the step; repeat finds its token in the recent steps handed.
    const TrieEntry kitList[] = { { 0.5f, 0x4 }, { 0.5f, 0x1 } };
    // Without a hit the caller's list is returned. With one, token 0x1 grows from 0.5 to 16 before
    // normalisation and moves from second place to first.
    EXPECT_EQ (alone.lookup.applyLock ({ kitList, 2 }, drumsVoice, false).entries, kitList);
    EXPECT_EQ (alone.lookup.applyLock ({ kitList, 2 }, drumsVoice, true).entries[0].token, 0x1u);

    const TrieEntry notes[] = { { 0.5f, noteA }, { 0.5f, noteB } };
    RecentSteps recent;
    EXPECT_EQ (alone.lookup.applyRepeat ({ notes, 2 }, 40, *model, 60, recent).entries, notes) << "nothing recent";
    // Step 8 is two bars before step 40, and note 62 against reference 60 gives noteB again. Its
    // weight becomes 0.8 + 0.5 x 0.2 = 0.9, so it overtakes noteA.
    recent.record (8, noteB, 62);
    EXPECT_EQ (alone.lookup.applyRepeat ({ notes, 2 }, 40, *model, 60, recent).entries[0].token, noteB);

    EXPECT_TRUE (alone.lookup.acceptCandidate (model.get(), false, rest));
    // The same lookup object must see the change, so the parameter is read at each call and not
    // fixed at construction.
    alone.norest = true;
    EXPECT_FALSE (alone.lookup.acceptCandidate (model.get(), false, rest));
}
