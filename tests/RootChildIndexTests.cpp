// The indexes of the root children of models and kits answer exactly what a scan of those children answers.
#include "processor/models/ModelLoader.h"
#include "processor/shell/OlvantoAudioProcessor.h"
#include "processor/parameters/ParameterIds.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/ModelTestTries.h"
#include "tests/support/EngineInspector.h"

#include <gtest/gtest.h>

using namespace olvanto::modelwriter;
using namespace olvanto::test;

namespace
{
/** A root with two children keyed 5 (a scan finds the first), a position child without entries, the start
    token, and children inside and outside the context tokens a model indexes. */
Bytes rootWithAwkwardChildren()
{
    ByteWriter body;
    body.node (0, 0, true, 0);
    body.node (16, 5, false, 1).entry (1.0f, 0x101);
    body.node (16, 5, false, 1).entry (1.0f, 0x102);
    body.node (8, positionToken (3), false, 0);
    body.node (16, Model::startToken, false, 1).entry (1.0f, 0x8);
    body.node (8, 0x500, false, 0);
    body.node (0, 200, false, 0);
    return body.bytes;
}

const std::uint32_t probedTokens[] = { 5,
                                       0x2000005, // bits above the low 25 are not compared
                                       6,
                                       200,
                                       255,
                                       256,
                                       0x500,
                                       Model::startToken,
                                       positionToken (3),
                                       positionToken (4),
                                       positionToken (15),
                                       positionToken (15) + 1 };
} // namespace

TEST (RootChildIndex, AModelAnswersWhatTheScanOfItsRootChildrenAnswers)
{
    const auto model = loadBytes (
        ByteWriter().text ("VNOL", 4).u32 (1).u32 (0).append (rootWithAwkwardChildren()).bytes);
    ASSERT_NE (model, nullptr);

    const auto* root = model->getRootNode();
    for (const auto token : probedTokens)
        EXPECT_EQ (model->findRootChild (token), root->findChild (token)) << std::hex << token;

    EXPECT_EQ (model->findRootChild (5)->getEntries()[0].token, 0x101u) << "the first child of a token wins";
    EXPECT_EQ (model->findRootChild (200)->getToken(), 200u);
    EXPECT_EQ (model->findPositionNode (3), nullptr) << "a position child without entries";

    Model unindexed;
    EXPECT_EQ (unindexed.findRootChild (5), nullptr) << "no root";
}

TEST (RootChildIndex, AKitAnswersWhatTheScanOfItsRootChildrenAnswers)
{
    const auto kitBytes = ByteWriter().text ("DGT2", 4).u32 (4).u32 (0).append (rootWithAwkwardChildren()).bytes;
    DrumKit kit;
    ASSERT_TRUE (loadDrumKitFromData (toBlock (kitBytes), kit));
    const auto* root = reinterpret_cast<const TrieNode*> (kit.payload);
    for (const auto token : probedTokens)
        EXPECT_EQ (kit.findRootChild (token), root->findChild (token)) << std::hex << token;
    EXPECT_EQ (kit.findRootChild (5)->getEntries()[0].token, 0x101u) << "the first child of a token wins";

    // The kit's candidate walk goes through the index, and gives the list a scan of the trie gives.
    OlvantoAudioProcessor processor (std::vector<ModelInfo> {});
    EngineInspector engine { processor.engine };
    processor.setParameterPlainValue (ParameterIds::continuity, 0.0f);
    const std::vector<std::uint32_t> history { 0x2000005 };
    std::vector<ContextMatch> scanned;
    CandidateLookup::collectContextMatches (root, history.data(), (int) history.size(), 16, scanned);
    ASSERT_EQ (scanned.size(), 1u);

    const auto span = engine.candidates.getKitCandidates (kit, history, 5);
    const auto* node = scanned[0].node;
    std::vector<std::pair<float, std::uint32_t>> lists[2];
    for (int i = 0; i < span.count; ++i)
        lists[0].push_back ({ span.entries[i].weight, span.entries[i].token });
    for (int i = 0; i < node->getEntryCount(); ++i)
        lists[1].push_back ({ node->getEntries()[i].weight, node->getEntries()[i].token });
    EXPECT_EQ (lists[0], lists[1]);
    EXPECT_EQ (lists[0].size(), 1u) << "context 5 only; step 5 has no position child";
}
