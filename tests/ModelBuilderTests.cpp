// The model builder against the product: the step driver's own histories, the product's loaders and its
// trie walk.
#include "processor/models/DrumKit.h"
#include "processor/models/ModelCatalog.h"
#include "processor/models/ModelLoader.h"
#include "processor/shell/OlvantoAudioProcessor.h"
#include "processor/parameters/ParameterIds.h"
#include "tools/modelbuilder/MidiVoiceFile.h"
#include "tools/modelbuilder/ModelBuilder.h"

#include "support/BlockDriver.h"
#include "support/ModelFixtures.h"
#include "support/EngineInspector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

using namespace olvanto;
using namespace olvanto::modelbuilder;

namespace
{
constexpr double sampleRate = 48000.0;
// 48000 samples a second x 0.5 s a beat / 4 = 6000. Block length and event offsets both rest on
// this, so it has to change together with the sample rate.
constexpr int samplesPerStep = 6000; // a 16th at 120 bpm

/** A note of a test song and, for an output voice, the token the generator must be offered for it. */
struct SongNote
{
    // Position and length count 16ths from the start of the song, so step 16 opens the second bar.
    int step;
    int length;
    int note;
    int velocity;
    // Bits 8 to 11 hold the length in steps that the token speaks for, which can be shorter than
    // the note's own length. Input notes carry 0 here, because trackOf() leaves the field out.
    std::uint32_t token;
};

// Turns the hand-written notes into the builder's track type. Tokens are dropped on the way, so
// the builder has to work them out itself and the tests can compare its result with the table.
VoiceTrack trackOf (const std::vector<SongNote>& notes, int steps)
{
    VoiceTrack track;
    for (const auto& n : notes)
        track.addNote (n.step, n.length, n.note, n.velocity);
    track.finish();
    // Set after finish(), so the track spans the requested steps even when its last note ends
    // earlier, as the bass part that stops at step 30 of 32 does.
    track.lengthInSteps = steps;
    return track;
}

/** The tokens the output notes stand for at each step: the note's token where it starts, nothing while a
    pitched note is held, a rest everywhere else. */
std::vector<std::optional<std::uint32_t>> expectedAnswers (const std::vector<SongNote>& notes, int steps, bool pitched)
{
    // Three states per step: token 0 is a rest that the model must learn, any other token is a
    // note, and an empty optional means the generator is not asked at all.
    std::vector<std::optional<std::uint32_t>> answers ((size_t) steps, std::uint32_t { 0 });
    for (const auto& n : notes)
    {
        // Drum notes sharing a step carry the same combined token in the tables, so writing it
        // twice changes nothing.
        answers[(size_t) n.step] = n.token;
        // The length comes from the token, not from the note. 0x20c at step 0 has length 2 and
        // empties step 1; 0x311 at step 24 has length 3 and empties 25 and 26, although the note
        // is written with 6 steps. The token's length must stay inside the song, as the index is
        // not checked.
        if (pitched)
            for (int s = n.step + 1; s < n.step + (int) ((n.token >> 8) & 0xf); ++s)
                answers[(size_t) s].reset();
    }
    return answers;
}

/** A real processor playing an input voice through its block processing, one step a block, with a model. */
class SongPlayer
{
public:
    // Takes over the model but keeps just a reference to the input voice, so the caller's track
    // must live as long as the player. The model is put in place and the generation counter raised
    // before the first block runs.
    SongPlayer (std::unique_ptr<Model> model, const VoiceTrack& inputVoice) : input (inputVoice)
    {
        processor.currentModel = std::move (model);
        ++processor.modelGeneration;
        driver.setPlaying (true);
    }

    /** Plays the block that opens step s (call in order from 0): the step driver then holds the histories
        the generator reads for step s. */
    void playStep (int s)
    {
        // Collects the events positioned before s + 1 that earlier calls have not used. An event
        // exactly at s + 1 waits for the next block, where it lands on sample 0. Since the cursor
        // moves forward and never back, a skipped step would leave its events to a later block
        // with negative offsets.
        std::vector<test::MidiEvent> block;
        for (; next < input.events.size() && input.events[next].position < s + 1; ++next)
        {
            const auto& e = input.events[next];
            // The fraction of the step becomes an offset in the block: position 4.5 in step 4
            // gives 0.5 x 6000 = sample 3000.
            const auto sample = (int) ((e.position - s) * samplesPerStep);
            block.push_back ({ sample, e.noteOn ? juce::MidiMessage::noteOn (1, e.note, (juce::uint8) e.velocity)
                                                : juce::MidiMessage::noteOff (1, e.note) });
        }
        driver.process (samplesPerStep, block);
    }

    // Declared ahead of the inspector and the driver, which are both constructed from it. Members
    // are built in declaration order and destroyed in reverse, so the processor exists for as long
    // as they do.
    OlvantoAudioProcessor processor;
    EngineInspector engine { processor.engine };

private:
    const VoiceTrack& input;
    test::BlockDriver driver { processor, sampleRate, samplesPerStep };
    // Index of the first input event not yet played; it carries over from one playStep() call to
    // the next.
    size_t next = 0;
};

/** The model history of the real processor at each step of the input, heard through its block processing:
    entry s is what the history holds while step s is played. */
std::vector<std::vector<std::uint32_t>> processorHistories (const VoiceTrack& input, int inputVoice, int steps)
{
    // The smallest model that will do: a root offering token 0 with weight 1 and no children. The
    // histories wanted here come from the input voice, so what the model answers does not matter.
    modelwriter::Node root;
    root.add (0, 1.0f);
    auto model = test::loadBytes (modelwriter::writeVersion1 (root));
    // The model is loaded from bare bytes, so the voice to listen to is filled in by hand. This
    // has to happen before the model is moved into the player.
    model->info.inputVoice = inputVoice;
    SongPlayer player (std::move (model), input);

    std::vector<std::vector<std::uint32_t>> histories;
    for (int s = 0; s < steps; ++s)
    {
        player.playStep (s);
        // Stores a copy, because the history goes on growing. Entry 0 is the start token alone,
        // and entry s holds the start token and the tokens of steps 0 to s - 1, so it is s + 1
        // long.
        histories.push_back (player.engine.histories.modelHistory());
    }
    return histories;
}

// Gives a context in the order of the trie's levels: the child of the root is the most recent
// token, and each level below goes one step further back. For the history { start, a, b } and
// depth 2 the result is { b, a }. The depth must not exceed the history's size, as the iterator
// would run past its end.
std::vector<std::uint32_t> newestFirst (const std::vector<std::uint32_t>& history, int depth)
{
    return std::vector<std::uint32_t> (history.rbegin(), history.rbegin() + depth);
}

/** Every node below root with the tokens leading to it. */
void collectNodes (const TrieNode* node, std::vector<std::uint32_t>& path,
                   std::map<std::vector<std::uint32_t>, const TrieNode*>& nodes)
{
    // Walks depth first, with one path vector shared by all levels: a token is pushed before its
    // subtree is visited and popped after it. The map stores a copy of the path as key, so later
    // pops leave it alone. The root itself is not recorded.
    for (auto* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling())
    {
        path.push_back (child->getToken());
        nodes[path] = child;
        collectNodes (child, path, nodes);
        path.pop_back();
    }
}

using Counts = std::map<std::uint32_t, int>;

/** The span holds exactly the counted tokens, each weighted by its share. */
void expectDistribution (CandidateSpan span, const Counts& counts, const std::string& where)
{
    // Counts become weights by division through their sum: { 0x113 once, 0 three times } must be
    // offered as 0.25 and 0.75.
    int total = 0;
    for (const auto& c : counts)
        total += c.second;
    // A failed ASSERT leaves this helper but not the test that called it, so the caller carries on
    // with its next check. The text in "where" is what tells the calls apart in the output.
    ASSERT_EQ (span.count, (int) counts.size()) << where;
    for (int i = 0; i < span.count; ++i)
    {
        const auto found = counts.find (span.entries[i].token);
        ASSERT_NE (found, counts.end()) << where << ": token " << span.entries[i].token;
        EXPECT_FLOAT_EQ (span.entries[i].weight, (float) found->second / (float) total) << where;
        if (i > 0)
        {
            // Equal weights are allowed side by side; the order among ties is not checked here.
            EXPECT_GE (span.entries[i - 1].weight, span.entries[i].weight) << where << ": heaviest first";
        }
    }
}

//==============================================================================
struct RoundTripCase
{
    const char* name;
    int inputVoice;
    int outputVoice;
    // The tokens of the input notes are unused zeros, while those of the output notes are the
    // expected answers, worked out by hand.
    std::vector<SongNote> input;
    std::vector<SongNote> output;
};

// GoogleTest finds this function by argument-dependent lookup and prints the case by its name.
// Without it, a failure would show the raw bytes of the struct.
void PrintTo (const RoundTripCase& c, std::ostream* os)
{
    *os << c.name;
}

// Two bars of 16 steps, so that each position in the bar occurs twice and a context can reach over
// a bar line.
constexpr int songSteps = 32;

// In the bass tokens the low byte is 12 plus the interval from the previous note: up 7 gives 19 =
// 0x13, down 12 gives 0x00, and the first note, equal to the reference 40, gives 0x0c. In the drum
// tokens it is a set of lane bits, with length 1 above it: 0x01 for bd and 0x04 for ch make 0x105.
// Notes sharing a step must all carry the combined token.
const RoundTripCase roundTripCases[] = {
    { "DrumsToBass",
      drums,
      bass,
      { { 0, 1, 36, 120, 0 },
        { 0, 1, 42, 80, 0 },
        { 4, 1, 38, 100, 0 },
        { 4, 1, 42, 80, 0 },
        { 6, 1, 36, 90, 0 },
        { 8, 1, 36, 120, 0 },
        { 8, 1, 42, 80, 0 },
        { 12, 1, 38, 100, 0 },
        { 14, 1, 46, 70, 0 },
        { 16, 1, 36, 120, 0 },
        { 16, 1, 42, 80, 0 },
        { 20, 1, 38, 100, 0 },
        { 20, 1, 42, 80, 0 },
        { 24, 1, 36, 120, 0 },
        { 24, 1, 42, 80, 0 },
        { 26, 1, 36, 90, 0 },
        { 28, 1, 38, 100, 0 },
        { 30, 1, 49, 110, 0 },
        { 31, 1, 41, 60, 0 } },
      {
          { 0, 2, 40, 100, 0x20c },  // the first reference is 40, the middle of 28..52
          { 6, 1, 47, 100, 0x113 },  // up 7
          { 8, 4, 40, 100, 0x405 },  // down 7
          { 14, 1, 52, 100, 0x118 }, // up 12
          { 16, 2, 40, 100, 0x200 }, // down 12
          { 24, 6, 45, 100, 0x311 }, // cut short where the next note starts
          { 27, 1, 33, 100, 0x100 }, // down 12
          { 28, 2, 46, 100, 0x20d }, // up 13 reads as up 1, to 34
      } },
    { "MelodyToDrums",
      melody,
      drums,
      { { 0, 2, 60, 100, 0 },
        { 2, 2, 64, 100, 0 },
        { 4, 4, 67, 100, 0 },
        { 10, 1, 81, 100, 0 },
        { 12, 4, 64, 100, 0 },
        { 13, 1, 62, 100, 0 },
        { 16, 2, 60, 100, 0 },
        { 18, 2, 64, 100, 0 },
        { 20, 2, 67, 100, 0 },
        { 22, 1, 48, 100, 0 },
        { 28, 4, 72, 100, 0 } },
      {
          { 0, 1, 36, 120, 0x105 },
          { 0, 1, 42, 80, 0x105 }, // one step: bd and ch
          { 4, 1, 38, 100, 0x102 },
          { 8, 1, 36, 120, 0x111 },
          { 8, 1, 47, 90, 0x111 },   // bd and mt
          { 10, 1, 43, 90, 0x110 },  // lt sounds on the mt bit
          { 12, 1, 39, 100, 0x102 }, // cp on the sd bit
          { 14, 1, 49, 110, 0x120 },
          { 16, 1, 36, 120, 0x101 },
          { 20, 1, 38, 100, 0x102 },
          { 24, 1, 36, 120, 0x109 },
          { 24, 1, 46, 90, 0x109 },
          { 28, 1, 37, 100, 0x102 },
          { 30, 1, 56, 100, 0x120 }, // cb on the cy bit
      } },
};

/** What the generator may be offered at each step: the corpus's continuations of every context. */
struct ExpectedModel
{
    // Keyed by the tokens newest first, as newestFirst() returns them, which is also the path from
    // the root to the node.
    std::map<std::vector<std::uint32_t>, Counts> contexts;
    // Keyed by the step within the bar, 0 to 15. A position that is held in both bars has no
    // entry.
    std::map<int, Counts> positions;
    std::vector<std::vector<std::uint32_t>> histories;
    std::vector<std::optional<std::uint32_t>> answers;
};

// Builds the expectation without the model builder: the contexts come from the real processor's
// histories and the answers from the hand-written tokens. A mistake in the builder therefore
// cannot hide by appearing on both sides of the comparison.
ExpectedModel expectedModelOf (const RoundTripCase& c)
{
    ExpectedModel expected;
    // The temporary track lives until this statement ends, which covers the reference the player
    // inside keeps to it.
    expected.histories = processorHistories (trackOf (c.input, songSteps), c.inputVoice, songSteps);
    expected.answers = expectedAnswers (c.output, songSteps, c.outputVoice != drums);
    const auto& histories = expected.histories;
    const auto& answers = expected.answers;
    for (int s = 0; s < songSteps; ++s)
    {
        // A held step teaches nothing, because the generator does not choose a token there. It
        // still takes its place in the histories of later steps.
        if (! answers[(size_t) s])
            continue;
        const auto& history = histories[(size_t) s];
        // One answer is counted under each of its contexts, from the newest token alone up to 16
        // tokens. Step 0 has one context, the start token; step 3 has four; from step 15 on there
        // are 16.
        for (int d = 1; d <= std::min (16, (int) history.size()); ++d)
            ++expected.contexts[newestFirst (history, d)][*answers[(size_t) s]];
        // In the drums-to-bass song, steps 0 and 16 both fall on position 0, which gets 0x20c and
        // 0x200 once each. Steps 1 and 17 are both held, so position 1 never appears.
        ++expected.positions[s % 16][*answers[(size_t) s]];
    }
    return expected;
}

// The style stays empty; tests that need one set it on the returned pair.
TrainingPair pairOf (const RoundTripCase& c)
{
    return { trackOf (c.input, songSteps), trackOf (c.output, songSteps), {} };
}
} // namespace

//==============================================================================
class ModelBuilderRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

TEST_P (ModelBuilderRoundTrip, TheInputSideIsTheStepDriversHistory)
{
    const auto& c = GetParam();
    const auto input = trackOf (c.input, songSteps);
    const auto histories = processorHistories (input, c.inputVoice, songSteps);
    const auto tokens = modelHistoryTokens (inputCodes (input, c.inputVoice, songSteps));
    // Compared before the token of step s is appended, because the generator answers step s
    // knowing the steps before it and not that step itself.
    std::vector<std::uint32_t> built { vorn::tokens::startToken };
    for (int s = 0; s < songSteps; ++s)
    {
        EXPECT_EQ (histories[(size_t) s], built) << "step " << s;
        built.push_back (tokens[(size_t) s]);
    }
}

TEST_P (ModelBuilderRoundTrip, TheLoadedModelOffersExactlyTheCorpusContinuations)
{
    const auto& c = GetParam();
    const auto bytes = buildModel ({ pairOf (c) }, { c.inputVoice, c.outputVoice, 1 });
    const auto model = test::loadBytes (bytes);
    ASSERT_NE (model, nullptr);
    // The root offers nothing of its own: without any matching context there is no continuation to
    // fall back on here.
    EXPECT_EQ (model->getRootNode()->getEntryCount(), 0);

    const auto expected = expectedModelOf (c);
    for (const auto& [context, counts] : expected.contexts)
    {
        const TrieNode* node = model->getRootNode();
        for (auto token : context)
        {
            // The ASSERT inside the loop stops the test at the first missing level, before the
            // next round would call findChild() on a null node.
            node = node->findChild (token);
            ASSERT_NE (node, nullptr) << "context of depth " << context.size();
        }
        // A style index of -1 asks for the main trie's continuations, not for those of a style
        // table.
        expectDistribution (model->getDistribution (node, -1, -1), counts,
                            "context of depth " + std::to_string (context.size()));
    }
    for (int s = 0; s < 16; ++s)
    {
        const auto* node = model->findPositionNode (s);
        const auto counts = expected.positions.find (s);
        if (counts == expected.positions.end())
        {
            // Position 1 of the drums-to-bass song is such a case: the note at step 0 holds step 1
            // and the note at step 16 holds step 17.
            EXPECT_EQ (node, nullptr) << "a step held in every bar has no position " << s;
            continue;
        }
        ASSERT_NE (node, nullptr) << "position " << s;
        expectDistribution (model->getDistribution (node, -1, -1), counts->second, "position " + std::to_string (s));
    }

    // The engine's own walk meets, at every step the generator looks up, a node at every depth, and there
    // the continuations of that context.
    std::vector<ContextMatch> matches;
    for (int s = 0; s < songSteps; ++s)
    {
        const auto& history = expected.histories[(size_t) s];
        const int depth = std::min (16, (int) history.size());
        // Takes the history oldest first, as the engine keeps it, unlike the walk above. The
        // vector is reused for all steps, so the size check below also shows that matches of the
        // step before do not linger.
        CandidateLookup::collectContextMatches (model->getRootNode(), history.data(), (int) history.size(), depth,
                                                matches);
        if (! expected.answers[(size_t) s])
            continue;
        // One match for each depth: at step 3 the history has four tokens, so four matches are
        // due.
        ASSERT_EQ ((int) matches.size(), depth) << "step " << s;
        for (const auto& match : matches)
            expectDistribution (model->getDistribution (match.node, -1, -1),
                                expected.contexts.at (newestFirst (history, match.depth)),
                                "step " + std::to_string (s) + " depth " + std::to_string (match.depth));
    }

    // Nothing else: every node is a counted context or a step position.
    std::map<std::vector<std::uint32_t>, const TrieNode*> nodes;
    // Has to start empty, since its contents become the beginning of every key.
    std::vector<std::uint32_t> path;
    collectNodes (model->getRootNode(), path, nodes);
    // The sum works because each beginning of a counted context was itself counted at a smaller
    // depth, so no node exists merely as a link to a deeper one. Position nodes have keys of their
    // own and add to the total.
    EXPECT_EQ (nodes.size(), expected.contexts.size() + expected.positions.size());
}

// The last argument names each instance after its case. GoogleTest requires these names to be
// unique and made of letters, digits and underscores, so a new case needs such a name.
INSTANTIATE_TEST_SUITE_P (Songs, ModelBuilderRoundTrip, ::testing::ValuesIn (roundTripCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

//==============================================================================
TEST (ModelBuilder, TheSameCorpusGivesTheSameBytesAlsoThroughMidiFiles)
{
    std::vector<TrainingPair> pairs;
    for (const auto& c : roundTripCases)
        pairs.push_back (pairOf (c));
    // The second pair keeps its drum notes as output, and they are read as bass here. That makes
    // no music, but the test compares bytes and not what they offer.
    pairs[1].input = pairs[0].input; // both drum input now
    pairs[1].style = "4/4";
    const ModelSpec spec { drums, bass, 2 };
    const auto first = buildModel (pairs, spec);
    EXPECT_EQ (buildModel (pairs, spec), first);

    test::TemporaryFolder folder;
    std::vector<TrainingPair> read;
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        const auto in = folder.folder.getChildFile ("in" + juce::String ((int) i) + ".mid").getFullPathName();
        const auto out = folder.folder.getChildFile ("out" + juce::String ((int) i) + ".mid").getFullPathName();
        ASSERT_TRUE (writeMidiVoice (pairs[i].input, 10, in.toStdString()));
        ASSERT_TRUE (writeMidiVoice (pairs[i].output, 1, out.toStdString()));
        auto input = readMidiVoice (in.toStdString());
        auto output = readMidiVoice (out.toStdString());
        ASSERT_TRUE (input && output);
        EXPECT_EQ (input->lengthInSteps, songSteps);
        // The reader returns a track and no style, so the style is taken from the original pair.
        // Without it the second build would lack the style and differ.
        read.push_back ({ *input, *output, pairs[i].style });
    }
    EXPECT_EQ (buildModel (read, spec), first);

    // A file that does not exist gives an empty optional, not an empty track.
    EXPECT_FALSE (readMidiVoice (folder.folder.getChildFile ("missing.mid").getFullPathName().toStdString()));
}

TEST (ModelBuilder, NodesKeepTheirSixtyThreeHeaviestContinuations)
{
    // Token 100 + t is observed t % 5 + 1 times after the same history { 7 }: 104 five times, 100
    // once. The history has one token, so the allowed depth of 16 yields a single context and the
    // root a single child.
    ContextCounts counts;
    for (std::uint32_t token = 0; token < 70; ++token)
        for (std::uint32_t n = 0; n <= token % 5; ++n)
            counts.observe (std::vector<std::uint32_t> { 7 }, 100 + token, 16);

    const auto node = counts.toNode();
    ASSERT_EQ (node.children.size(), 1u);
    const auto& entries = node.children[0].entries;
    ASSERT_EQ (entries.size(), 63u);
    // 14 tokens each were seen 5, 4, 3 and 2 times and 14 once: the 63 keep 7 of the single ones, the
    // lowest tokens among them.
    std::vector<std::uint32_t> expected;
    // The loop order is the expected order: higher counts first, and lower tokens first among
    // equals. It starts with 104, 109, 114 and ends with the single ones 100, 105 up to 130.
    for (int times = 5; times >= 1; --times)
        for (std::uint32_t token = 0; token < 70; ++token)
            if ((int) (token % 5) + 1 == times && expected.size() < 63)
                expected.push_back (100 + token);
    float sum = 0.0f;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        EXPECT_EQ (entries[i].token, expected[i]) << i;
        sum += entries[i].weight;
    }
    // The weights are shares of the kept continuations, not of everything observed: the kept
    // counts add up to 14 x 14 + 7 = 203 out of 210, so the heaviest weighs 5 / 203. The tolerance
    // allows for rounding over 63 additions.
    EXPECT_NEAR (sum, 1.0f, 1.0e-5f);
    EXPECT_FLOAT_EQ (entries[0].weight, 5.0f / (14 * (5 + 4 + 3 + 2) + 7));
}

TEST (ModelBuilder, StyleTablesHoldWhatThePairsOfTheStyleAnswer)
{
    auto plain = pairOf (roundTripCases[0]);
    auto acid = plain;
    // Both songs hear the same drums, so their contexts agree and only the answers differ: 0x10c
    // at step 0 here against 0x20c in the plain song. After step 1 this part rests to the end.
    acid.output = trackOf ({ { 0, 1, 40, 100, 0 }, { 1, 1, 52, 100, 0 } }, songSteps);
    acid.style = "acid";
    const auto model = test::loadBytes (buildModel ({ plain, acid }, { drums, bass, 2 }));
    ASSERT_NE (model, nullptr);
    // The plain pair has an empty style and gets no table, so the acid table is the only one and
    // has index 0. The index of the absent style stays at -1.
    ASSERT_EQ (model->styles.size(), 1u);
    EXPECT_EQ (model->acidStyleIndex, 0);
    EXPECT_EQ (model->fourStyleIndex, -1);

    // After the start token (step 0) both songs play 40 for two steps, or for one: the main trie has both,
    // the acid table only its own.
    const auto* afterStart = model->getRootNode()->findChild (vorn::tokens::startToken);
    ASSERT_NE (afterStart, nullptr);
    expectDistribution (model->getDistribution (afterStart, -1, -1), { { 0x20c, 1 }, { 0x10c, 1 } }, "main");
    expectDistribution (model->getDistribution (afterStart, model->acidStyleIndex, -1), { { 0x10c, 1 } }, "acid");

    // Where the acid song only rests, its table has the rest alone; nodes it never reached keep their own.
    const auto* position6 = model->findPositionNode (6);
    ASSERT_NE (position6, nullptr);
    // Position 6 covers steps 6 and 22. The acid song rests at both, which gives two rests; the
    // plain song plays 0x113 at step 6 and rests at 22, which makes three rests and one note in
    // the main trie.
    expectDistribution (model->getDistribution (position6, model->acidStyleIndex, -1), { { 0, 2 } }, "acid rest");
    expectDistribution (model->getDistribution (position6, -1, -1), { { 0x113, 1 }, { 0, 3 } }, "main rest");

    // Input that the format cannot hold is refused with an exception: first an unknown last value
    // in the spec, then a style name beyond the permitted length. Nothing is silently shortened.
    EXPECT_THROW (buildModel ({ plain }, { drums, bass, 3 }), std::invalid_argument);
    acid.style = "a style name too long";
    EXPECT_THROW (buildModel ({ plain, acid }, { drums, bass, 2 }), std::invalid_argument);
}

//==============================================================================
TEST (ModelBuilder, KitsLoadAndContinueTheirDrumPartAfterEachBarStart)
{
    // One bar played twice: bd loud, sd medium, ch soft, then bd and oh on the last step.
    const std::vector<SongNote> bar = { { 0, 1, 36, 127, 0x3 },  { 2, 1, 42, 70, 0x10 },  { 4, 1, 38, 100, 0x8 },
                                        { 8, 1, 36, 127, 0x3 },  { 12, 1, 38, 100, 0x8 }, { 15, 1, 36, 100, 0x82 },
                                        { 15, 1, 46, 100, 0x82 } };
    // Kit tokens use two bits for each lane, holding a level from 1 to 3: a loud bd is 3 = 0x3, a
    // medium sd is 2 in the next pair = 0x8, a soft ch is 1 = 0x10. A medium bd together with a
    // medium oh gives 0x2 + 0x80 = 0x82.
    std::vector<SongNote> part;
    for (int offset : { 0, 16 })
        for (auto n : bar)
            part.push_back ({ n.step + offset, n.length, n.note, n.velocity, n.token });
    // Drums are not held, so each step has a token here and the optionals below can be read
    // without a check.
    const auto answers = expectedAnswers (part, songSteps, false);

    for (const bool folds : { false, true })
    {
        const auto bytes = buildKit ({ trackOf (part, songSteps) }, folds);
        EXPECT_EQ (buildKit ({ trackOf (part, songSteps) }, folds), bytes);

        // Declared before the processor, so it is destroyed after it; the histories are given its
        // address.
        DrumKit kit;
        ASSERT_TRUE (loadDrumKitFromData (test::toBlock (bytes), kit)) << folds;
        EXPECT_EQ (kit.foldsVelocity, folds);

        OlvantoAudioProcessor processor;
        EngineInspector engine { processor.engine };
        // Done before the first makeKitHistoryToken() call, so that the history tokens are made
        // with this kit selected.
        engine.histories.selectKit (0, &kit);
        // The payload begins with the root node, so the trie is read in place. The pointer is good
        // for as long as the kit is.
        const auto* root = reinterpret_cast<const TrieNode*> (kit.payload);
        std::vector<std::uint32_t> history { vorn::tokens::startToken };
        for (int s = 0; s < 16; ++s)
        {
            // The history of a bar start with bar boundaries on: the start token and the bar so far.
            const TrieNode* node = root;
            // A missing child turns the node null and the rest of the walk leaves it so; the
            // ASSERT after the loop then reports the step. At step 15 the history is the start
            // token and 15 steps, just the 16 tokens a context may have.
            for (auto token : newestFirst (history, std::min (16, (int) history.size())))
                node = node == nullptr ? nullptr : node->findChild (token);
            ASSERT_NE (node, nullptr) << "step " << s;
            // The offered token is the same with and without folded velocity; folding is a matter
            // of the history tokens, which is why those go through makeKitHistoryToken().
            expectDistribution ({ node->getEntries(), node->getEntryCount() }, { { *answers[(size_t) s], 1 } },
                                "step " + std::to_string (s));
            history.push_back (engine.histories.makeKitHistoryToken ((int) *answers[(size_t) s], s));

            const auto* position = root->findChild (vorn::tokens::positionToken (s));
            ASSERT_NE (position, nullptr);
            // The two bars agree at each position, so one token has the whole weight.
            expectDistribution ({ position->getEntries(), position->getEntryCount() }, { { *answers[(size_t) s], 2 } },
                                "position " + std::to_string (s));
        }

        // Without bar boundaries the history runs on over the bar line.
        std::vector<std::uint32_t> running;
        // These are the 16 tokens before step 16, where the bar begins again with 0x3. They fill
        // the greatest depth, so the start token is not part of this context.
        for (int s = 0; s < 16; ++s)
            running.push_back (engine.histories.makeKitHistoryToken ((int) *answers[(size_t) s], s));
        const TrieNode* node = root;
        for (auto token : newestFirst (running, 16))
            node = node == nullptr ? nullptr : node->findChild (token);
        ASSERT_NE (node, nullptr);
        expectDistribution ({ node->getEntries(), node->getEntryCount() }, { { 0x3, 1 } }, "over the bar line");
    }
}

TEST (ModelBuilder, FileNamesAreTheCatalogs)
{
    EXPECT_EQ (modelFileName (drums, bass), "drums_bass.bin");
    EXPECT_EQ (modelFileName (melody, drums, true, { "Olvanto" }), "melody_drums_4otf_olvanto.bin");

    // The builder reads a name as the catalog does.
    test::TemporaryFolder folder;
    // None of these files is written to the folder, so both sides judge by the name alone. They
    // must also agree on which names to refuse.
    for (const char* name :
         { "drums_bass.bin", "Drums_Bass.BIN", "melody_drums_4otf_lakh.bin", "fx_melody_.bin", "bass__x.bin",
           "kit_general.bin", "drums.bin", "drums_guitar.bin", "fx_fx", "_drums_bass.bin", "melody_bass.tar.bin" })
    {
        const auto info = readModelInfo (folder.folder.getChildFile (name));
        const auto voices = catalogVoicesOfFileName (name);
        ASSERT_EQ (voices.has_value(), info.has_value()) << name;
        if (voices)
        {
            EXPECT_TRUE (voices->inputVoice == info->inputVoice && voices->outputVoice == info->outputVoice) << name;
        }
    }

    // The notes are those of the drum case, read as fx; here the file just has to load under its
    // name.
    const auto file = folder.write (modelFileName (melody, fx, true, { "pads" }),
                                    buildModel ({ pairOf (roundTripCases[1]) }, { melody, fx, 2 }));
    const auto info = readModelInfo (file);
    ASSERT_TRUE (info.has_value());
    // Compares the builder's voice constants with the catalog's own, which are declared separately
    // and have to keep the same values.
    EXPECT_EQ (info->inputVoice, melodyVoice);
    EXPECT_EQ (info->outputVoice, fxVoice);
    EXPECT_TRUE (info->fourOnTheFloor);
    EXPECT_EQ (info->description, "pads");
    // The spec allows style tables, but the pair has no style, so the file names none.
    EXPECT_TRUE (info->styleNames.isEmpty());
    EXPECT_NE (loadModel (*info), nullptr);
}

//==============================================================================
#ifdef OLVANTO_SHIPPED_MODELS_DIR
#include "tools/corpus/CorpusGenerator.h"

namespace
{
// The build passes the folder as a string literal. It should be an absolute path, which is what
// juce::File expects.
const juce::File shippedModels { OLVANTO_SHIPPED_MODELS_DIR };

/** The shipped models in catalog order, with the styles their files keep. */
const struct
{
    const char* file;
    int inputVoice;
    int outputVoice;
    // Null stands for a model without style tables.
    const char* style;
} shippedModelTable[] = {
    { "drums_bass.bin", drumsVoice, bassVoice, "acid" },      { "drums_fx.bin", drumsVoice, fxVoice, nullptr },
    { "drums_melody.bin", drumsVoice, melodyVoice, nullptr }, { "bass_drums.bin", bassVoice, drumsVoice, "4/4" },
    { "bass_melody.bin", bassVoice, melodyVoice, nullptr },   { "melody_bass.bin", melodyVoice, bassVoice, "acid" },
    { "melody_drums.bin", melodyVoice, drumsVoice, "4/4" },   { "melody_fx.bin", melodyVoice, fxVoice, nullptr },
};
} // namespace

TEST (ShippedModels, AllLoadAndStandInTheCatalogInOrder)
{
    const auto catalog = scanModelFolder (shippedModels);
    // Checked first, because the loop below indexes the table by catalog position.
    ASSERT_EQ (catalog.size(), std::size (shippedModelTable)) << "the kits stay out of the catalog";
    for (size_t i = 0; i < catalog.size(); ++i)
    {
        const auto& expected = shippedModelTable[i];
        const auto& entry = catalog[i];
        EXPECT_EQ (juce::File (entry.file).getFileName(), expected.file);
        EXPECT_EQ (entry.inputVoice, expected.inputVoice) << expected.file;
        EXPECT_EQ (entry.outputVoice, expected.outputVoice) << expected.file;
        EXPECT_EQ (entry.styleNames,
                   expected.style == nullptr ? juce::StringArray() : juce::StringArray (expected.style))
            << expected.file;

        const auto model = loadModel (entry);
        ASSERT_NE (model, nullptr) << expected.file;
        EXPECT_FALSE (model->isRaw);
        // A null style becomes an empty juce::String, which equals neither name, so both indices
        // are then expected to be -1.
        EXPECT_EQ (model->acidStyleIndex, juce::String (expected.style) == "acid" ? 0 : -1) << expected.file;
        EXPECT_EQ (model->fourStyleIndex, juce::String (expected.style) == "4/4" ? 0 : -1) << expected.file;
        if (! model->styles.empty())
        {
            EXPECT_GT (model->styles[0].keyCount, 0) << expected.file;
        }

        // The performance's first step and every step of the bar have something to offer.
        EXPECT_NE (model->getRootNode()->findChild (vorn::tokens::startToken), nullptr) << expected.file;
        for (int s = 0; s < 16; ++s)
            EXPECT_NE (model->findPositionNode (s), nullptr) << expected.file << " position " << s;
    }
}

TEST (ShippedModels, TheThreeKitsLoad)
{
    for (size_t k = 0; k < drumKitTable.size(); ++k)
    {
        DrumKit kit;
        ASSERT_TRUE (loadDrumKit (shippedModels.getChildFile (drumKitTable[k].fileName), kit))
            << drumKitTable[k].fileName;
        // The same kit is built with folded velocity in EveryShippedFileIsTheCorpusBuiltInMemory;
        // the two places have to change together.
        EXPECT_EQ (kit.foldsVelocity, juce::String (drumKitTable[k].fileName) == "kit_house.bin");
        const auto* root = reinterpret_cast<const TrieNode*> (kit.payload);
        EXPECT_NE (root->findChild (vorn::tokens::startToken), nullptr);
        for (int s = 0; s < 16; ++s)
            EXPECT_NE (root->findChild (vorn::tokens::positionToken (s)), nullptr) << s;
    }
}

TEST (ShippedModels, TheCorpusIsTheSameEveryTimeAndStaysInTheVoicesRanges)
{
    const auto songs = corpus::generateSongs();
    ASSERT_EQ (songs.size(), 48u);
    const auto again = corpus::generateSongs();
    for (size_t i = 0; i < songs.size(); ++i)
    {
        // Relies on the voice constants being consecutive, with drums first and fx last.
        for (int voice = drums; voice <= fx; ++voice)
        {
            const auto& a = songs[i].voice (voice);
            const auto& b = again[i].voice (voice);
            // Ends the test when the sizes differ, since the loop below indexes both lists with
            // one counter.
            ASSERT_EQ (a.events.size(), b.events.size()) << songs[i].name;
            for (size_t e = 0; e < a.events.size(); ++e)
                ASSERT_TRUE (a.events[e].position == b.events[e].position && a.events[e].note == b.events[e].note
                             && a.events[e].velocity == b.events[e].velocity)
                    << songs[i].name;

            EXPECT_EQ (a.lengthInSteps, 128) << songs[i].name;
            EXPECT_FALSE (a.events.empty()) << songs[i].name << " voice " << voice;
            const auto range = defaultNoteRange (voice);
            for (const auto& event : a.events)
            {
                EXPECT_TRUE (event.velocity >= 0 && event.velocity <= 127);
                if (voice == drums)
                    EXPECT_GE (laneForDrumNote (event.note), 0) << songs[i].name;
                else
                    EXPECT_TRUE (event.note >= range.low && event.note <= range.high)
                        << songs[i].name << " voice " << voice << " note " << event.note;
            }
        }
    }
}

TEST (ShippedModels, TheEngineFindsWhatTheCorpusAnsweredAtEveryStep)
{
    // The first song of each genre, heard by the real step driver: its whole input is a known context, and
    // what the song answered is among the engine's candidates.
    const auto songs = corpus::generateSongs();
    for (const auto& entry : scanModelFolder (shippedModels))
    {
        // 48 songs in steps of 12 visit indices 0, 12, 24 and 36. The step has to follow the
        // number of songs in a genre.
        for (size_t i = 0; i < songs.size(); i += 12)
        {
            const auto& song = songs[i];
            auto loaded = loadModel (entry);
            ASSERT_NE (loaded, nullptr);
            // Bound before the unique_ptr is moved into the player. The move hands over ownership
            // and leaves the object where it is, so the reference stays good while the player
            // keeps the model.
            const Model& model = *loaded;
            SongPlayer player (std::move (loaded), song.voice (entry.inputVoice));
            auto& engine = player.engine;
            const int steps = song.drums.lengthInSteps;
            const auto answers = outputTokens (song.voice (entry.outputVoice), entry.outputVoice, steps);
            std::vector<ContextMatch> matches;
            for (int s = 0; s < steps; ++s)
            {
                // Runs for held steps too, otherwise the input of those steps would be missing
                // from the history.
                player.playStep (s);
                const auto& history = engine.histories.modelHistory();
                const int depth = std::min (16, (int) history.size());
                CandidateLookup::collectContextMatches (model.getRootNode(), history.data(), (int) history.size(),
                                                        depth, matches);
                if (! answers[(size_t) s])
                    continue; // a held note: the generator looks nothing up, and the corpus taught nothing
                ASSERT_FALSE (matches.empty()) << song.name << " step " << s;
                // The last match is the deepest, so this says that the whole context was found and
                // not just its newest tokens.
                EXPECT_EQ (matches.back().depth, depth) << entry.file << " " << song.name << " step " << s;
                const auto candidates = engine.getModelCandidates (model, s % 16, -1, -1);
                EXPECT_TRUE (std::any_of (candidates.entries, candidates.entries + candidates.count,
                                          [&] (const TrieEntry& e) { return e.token == *answers[(size_t) s]; }))
                    << entry.file << " " << song.name << " step " << s;
            }
        }
    }
}

TEST (ShippedModels, TheKitsFindWhatTheCorpusDrumsPlayedAtEveryStep)
{
    // The drums of a song as if the kit had played them: the step driver keeps them as its kit history.
    const auto songs = corpus::generateSongs();
    // Runs parallel to drumKitTable: entry k names the genre that kit k is tested with, so both
    // lists need the same order.
    const corpus::Genre kitGenres[] = { corpus::Genre::general, corpus::Genre::house, corpus::Genre::breaks };
    for (size_t k = 0; k < drumKitTable.size(); ++k)
    {
        for (const auto& song : songs)
        {
            if (song.genre != kitGenres[k] || song.name.find ("_01") == std::string::npos)
                continue;
            // The melody is just the input that keeps the processor running; the kit's choices are
            // judged by the kit history alone.
            SongPlayer player (loadModel (*readModelInfo (shippedModels.getChildFile ("melody_drums.bin"))),
                               song.melody);
            auto& processor = player.processor;
            auto& engine = player.engine;
            // The kit is loaded into its slot before the parameter selects it, and both happen
            // before the first block is played.
            ASSERT_TRUE (loadDrumKit (shippedModels.getChildFile (drumKitTable[k].fileName), processor.drumKits[k]));
            processor.setParameterPlainValue (ParameterIds::drumkit, (float) k);

            const auto played = kitStepTokens (song.drums, song.drums.lengthInSteps);
            for (int s = 0; s < song.drums.lengthInSteps; ++s)
            {
                player.playStep (s);
                ASSERT_NE (engine.histories.kitTrie(), nullptr);
                const auto candidates = engine.getKitCandidates (s % 16);
                EXPECT_TRUE (std::any_of (candidates.entries, candidates.entries + candidates.count,
                                          [&] (const TrieEntry& e) { return e.token == played[(size_t) s]; }))
                    << drumKitTable[k].fileName << " " << song.name << " step " << s;
                // Replaces whatever the processor chose for this step with what the song played,
                // so the next block continues from the song's drums. It comes after the candidates
                // are read, which belong to the step just opened.
                engine.histories.setPendingKitToken (played[(size_t) s]);
            }
        }
    }
}

TEST (ShippedModels, EveryShippedFileIsTheCorpusBuiltInMemory)
{
    // The build wrote the corpus as MIDI files and read them back; the same songs give the same bytes.
    const auto songs = corpus::generateSongs();
    auto expectShipped = [&] (const char* file, const modelwriter::Bytes& built)
    {
        juce::MemoryBlock shipped;
        ASSERT_TRUE (shippedModels.getChildFile (file).loadFileAsData (shipped)) << file;
        // The sizes are compared first, so that memcmp() stays within both buffers. A failed
        // ASSERT leaves the lambda, and the loop goes on to the next file.
        ASSERT_EQ (shipped.getSize(), built.size()) << file;
        EXPECT_EQ (std::memcmp (shipped.getData(), built.data(), built.size()), 0) << file;
    };

    for (const auto& model : shippedModelTable)
    {
        std::vector<TrainingPair> pairs;
        // All songs go into each model, in corpus order; the style of a pair depends on the genre
        // and on the voice that answers.
        for (const auto& song : songs)
            pairs.push_back ({ song.voice (model.inputVoice), song.voice (model.outputVoice),
                               corpus::styleOf (song.genre, model.outputVoice) });
        // The last value of the spec is 2 for a model with a style table and 1 for one without.
        expectShipped (model.file, buildModel (pairs, { model.inputVoice, model.outputVoice, model.style ? 2 : 1 }));
    }

    const struct
    {
        const char* file;
        // The genres whose drum parts teach the kit; a song can serve several kits, as the house
        // songs do for two of them.
        std::vector<corpus::Genre> genres;
        bool foldsVelocity;
    } kits[] = {
        { "kit_general.bin",
          { corpus::Genre::general, corpus::Genre::house, corpus::Genre::breaks, corpus::Genre::acid },
          false },
        { "kit_house.bin", { corpus::Genre::house, corpus::Genre::acid }, true },
        { "kit_breaks.bin", { corpus::Genre::breaks }, false },
    };
    for (const auto& kit : kits)
    {
        std::vector<VoiceTrack> parts;
        for (const auto& song : songs)
            if (std::find (kit.genres.begin(), kit.genres.end(), song.genre) != kit.genres.end())
                parts.push_back (song.drums);
        expectShipped (kit.file, buildKit (parts, kit.foldsVelocity));
    }
}
#endif
