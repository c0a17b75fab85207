// The one check that keeps every walk of a loaded trie inside its body, for bodies made to break it.
#include "processor/models/ModelLoader.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/ModelTestTries.h"

#include <gtest/gtest.h>

using namespace olvanto::modelwriter;
using namespace olvanto::test;

namespace
{
bool isValid (const Bytes& body)
{
    const auto block = toBlock (body); // heap storage, so the body starts on an aligned address
    return isValidTrieBody (block.getData(), block.getSize());
}

/** Nodes reached by a full walk through first children and siblings. */
int countReachableNodes (const TrieNode* node)
{
    int count = 1;
    for (auto* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling())
        count += countReachableNodes (child);
    return count;
}

/** Each node names its own first child as its next sibling: a naive walk would take 2^n paths. */
Bytes selfOverlappingSiblings (int nodes)
{
    ByteWriter w;
    w.node (0, 0, true, 0);
    for (int i = 0; i < nodes; ++i)
        w.node (8, 1, true, 0);
    w.node (0, 1, false, 0);
    return w.bytes;
}
} // namespace

TEST (TrieValidation, BodiesAreAcceptedExactlyWhenEveryWalkStaysInside)
{
    const struct
    {
        const char* what;
        Bytes body;
        bool valid;
        int reachableNodes;
    } cases[] = {
        { "a lone root", handMadeBody ([] (auto& w) { w.node (0, 0, false, 0); }), true, 1 },
        { "the sample trie", writePackedBody (makeSampleTrie()), true, 6 },
        { "bytes no walk reaches after the trie",
          handMadeBody ([] (auto& w) { w.node (0, 0, false, 1).entry (1.0f, 2).u32 (0xffffffff).u32 (0xffffffff); }),
          true, 1 },
        { "a gap between two siblings",
          handMadeBody ([] (auto& w)
                        { w.node (0, 0, true, 0).node (16, 1, false, 0).u32 (7).u32 (7).node (0, 2, false, 0); }),
          true, 3 },
        { "the root's sibling word is never followed",
          handMadeBody ([] (auto& w) { w.node (0xfffffff8, 0, true, 0).node (0, 1, false, 0); }), true, 2 },
        { "children nested 64 deep", nestedChain (maxTrieDepth), true, maxTrieDepth + 1 },
        { "children nested 65 deep", nestedChain (maxTrieDepth + 1), false, 0 },
        { "entries past the end", handMadeBody ([] (auto& w) { w.node (0, 0, false, 2).entry (1.0f, 2); }), false, 0 },
        { "children flagged but none there", handMadeBody ([] (auto& w) { w.node (0, 0, true, 1).entry (1.0f, 2); }),
          false, 0 },
        { "a sibling past the end", handMadeBody ([] (auto& w) { w.node (0, 0, true, 0).node (16, 1, false, 0); }),
          false, 0 },
        { "a sibling off the 8-byte grid",
          handMadeBody ([] (auto& w)
                        { w.node (0, 0, true, 0).node (12, 1, false, 1).entry (1, 1).node (0, 2, false, 0); }),
          false, 0 },
        { "a sibling into the node's own entries",
          handMadeBody (
              [] (auto& w)
              { w.node (0, 0, true, 0).node (8, 1, false, 2).entry (1, 1).entry (1, 2).node (0, 2, false, 0); }),
          false, 0 },
        { "a child whose sibling leaves its parent's span",
          handMadeBody (
              [] (auto& w)
              {
                  w.node (0, 0, true, 0);
                  w.node (16, 1, true, 0);  // spans 8..24
                  w.node (16, 3, false, 0); // its sibling would lie at 32, beyond 24
                  w.node (0, 2, false, 0);
                  w.node (0, 4, false, 0);
              }),
          false, 0 },
        { "siblings that overlap their own subtrees", selfOverlappingSiblings (2000), false, 0 },
    };

    for (const auto& c : cases)
    {
        ASSERT_EQ (isValid (c.body), c.valid) << c.what;

        // Wrapped in each file form that carries a packed body, the same decision is made at load.
        EXPECT_EQ (loadBytes (ByteWriter().text ("VNOL", 4).u32 (1).u32 (0).append (c.body).bytes) != nullptr, c.valid)
            << c.what << " (version 1)";
        EXPECT_EQ (loadBytes (writeVersion2 (c.body, { 0, 0, 0, 0 })) != nullptr, c.valid) << c.what << " (version 2)";

        if (c.valid)
        {
            const auto model = loadBytes (writeVersion2 (c.body, { 0, 0, 0, 0 }));
            EXPECT_EQ (countReachableNodes (model->getRootNode()), c.reachableNodes) << c.what;
        }
    }
}

TEST (TrieValidation, AVersion2BodyIsBoundedByItsLengthNotByTheFile)
{
    // The root claims children; the only candidate lies after the body, in the style section.
    ByteWriter body;
    body.node (0, 0, true, 0);
    ByteWriter section;
    section.u32 (0).node (0, 1, false, 0);
    EXPECT_EQ (loadBytes (writeVersion2 (body.bytes, section.bytes)), nullptr);
}

TEST (TrieValidation, RejectsWhatCannotHoldARoot)
{
    const auto block = toBlock (writePackedBody (makeSampleTrie()));
    const auto* bytes = static_cast<const char*> (block.getData());
    EXPECT_TRUE (isValidTrieBody (bytes, block.getSize()));
    EXPECT_FALSE (isValidTrieBody (nullptr, 8));
    EXPECT_FALSE (isValidTrieBody (bytes, 7));
    EXPECT_FALSE (isValidTrieBody (bytes + 2, block.getSize() - 2)) << "not on a word boundary";
}
