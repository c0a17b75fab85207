// The index of a model's root children answers exactly what a scan of them answers.
#include "processor/ModelLoader.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/ModelTestTries.h"

#include <gtest/gtest.h>

using namespace olvanto::modelwriter;
using namespace olvanto::test;

TEST (ModelRootIndex, AnswersWhatTheScanOfTheRootChildrenAnswers)
{
    // Two children keyed 5 (the scan finds the first), a position child, the start token, and children inside
    // and outside the indexed context tokens.
    ByteWriter body;
    body.node (0, 0, true, 0);
    body.node (16, 5, false, 1).entry (1.0f, 0x101);
    body.node (16, 5, false, 1).entry (1.0f, 0x102);
    body.node (8, positionToken (3), false, 0);
    body.node (8, Model::startToken, false, 0);
    body.node (8, 0x500, false, 0);
    body.node (0, 200, false, 0);
    const auto model = loadBytes (ByteWriter().text ("VNOL", 4).u32 (1).u32 (0).append (body.bytes).bytes);
    ASSERT_NE (model, nullptr);

    const auto* root = model->getRootNode();
    const std::uint32_t tokens[] = { 5,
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
    for (const auto token : tokens)
        EXPECT_EQ (model->findRootChild (token), root->findChild (token)) << std::hex << token;

    EXPECT_EQ (model->findRootChild (5)->getEntries()[0].token, 0x101u) << "the first child of a token wins";
    EXPECT_EQ (model->findRootChild (200)->getToken(), 200u);
    EXPECT_EQ (model->findPositionNode (3), nullptr) << "a position child without entries";

    Model unindexed;
    EXPECT_EQ (unindexed.findRootChild (5), nullptr) << "no root";
}
