// The trie check taken piece by piece, as the model loader runs it alongside the file read.
#include "processor/models/ModelLoader.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/ModelTestTries.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace olvanto::modelwriter;
using namespace olvanto::test;

namespace
{
/** The verdict of a check fed piece bytes at a time, into storage whose bytes that have not arrived yet
    read as a node claiming children, 63 entries and a far sibling: a check that looked at them would judge
    a different body. */
bool checkInPieces (const Bytes& body, std::size_t piece)
{
    juce::MemoryBlock storage (body.size());
    std::memset (storage.getData(), 0xff, body.size());
    auto* bytes = static_cast<char*> (storage.getData());

    TrieBodyCheck check (bytes, body.size());
    for (std::size_t arrived = 0; arrived < body.size();)
    {
        const auto next = std::min (body.size(), arrived + piece);
        std::memcpy (bytes + arrived, body.data() + arrived, next - arrived);
        arrived = next;
        if (! check.walkUpTo (arrived))
            return false;
    }
    return check.isComplete();
}

/** The synthetic trie's body with the info word of its last node (a leaf of 16 entries, written last)
    claiming children that are not there. */
Bytes withLastLeafClaimingChildren (Bytes body)
{
    const auto lastNode = body.size() - 8 * (1 + 16);
    std::uint32_t info;
    std::memcpy (&info, body.data() + lastNode + 4, 4);
    patchU32 (body, lastNode + 4, info | TrieNode::hasChildrenBit);
    return body;
}
} // namespace

TEST (TrieBodyCheck, PieceByPieceItReachesTheVerdictOfTheWholeBody)
{
    const struct
    {
        const char* what;
        Bytes body;
    } cases[] = {
        { "a lone root", handMadeBody ([] (auto& w) { w.node (0, 0, false, 0); }) },
        { "the sample trie", writePackedBody (makeSampleTrie()) },
        { "a synthetic trie", writePackedBody (makeSyntheticTrie ({ 3, 3, 2 }, 7)) },
        { "a gap between two siblings",
          handMadeBody ([] (auto& w)
                        { w.node (0, 0, true, 0).node (16, 1, false, 0).u32 (7).u32 (7).node (0, 2, false, 0); }) },
        { "children nested 64 deep", nestedChain (maxTrieDepth) },
        { "children nested 65 deep", nestedChain (maxTrieDepth + 1) },
        { "entries past the end", handMadeBody ([] (auto& w) { w.node (0, 0, false, 2).entry (1.0f, 2); }) },
        { "children flagged but none there", handMadeBody ([] (auto& w) { w.node (0, 0, true, 1).entry (1.0f, 2); }) },
        { "a sibling past the end", handMadeBody ([] (auto& w) { w.node (0, 0, true, 0).node (16, 1, false, 0); }) },
        { "a sibling into the node's own entries",
          handMadeBody (
              [] (auto& w)
              { w.node (0, 0, true, 0).node (8, 1, false, 2).entry (1, 1).entry (1, 2).node (0, 2, false, 0); }) },
        { "the last leaf claims children",
          withLastLeafClaimingChildren (writePackedBody (makeSyntheticTrie ({ 3, 3, 16 }, 7))) },
    };

    for (const auto& c : cases)
    {
        const auto whole = toBlock (c.body);
        const bool valid = isValidTrieBody (whole.getData(), whole.getSize());
        for (const std::size_t piece : { std::size_t { 1 }, std::size_t { 3 }, std::size_t { 8 }, std::size_t { 13 },
                                         std::size_t { 64 }, c.body.size() })
            EXPECT_EQ (checkInPieces (c.body, piece), valid) << c.what << ", pieces of " << piece;
    }
}

TEST (TrieBodyCheck, FilesReadInManyPiecesLoadExactlyWhenTheirBodyIsSound)
{
    // 4681 nodes of 136 bytes: the loader reads and checks this body in several pieces.
    const auto body = writePackedBody (makeSyntheticTrie ({ 4, 8, 16 }, 3));
    ASSERT_GT (body.size(), 600000u);
    const auto broken = withLastLeafClaimingChildren (body);

    TemporaryFolder temp;
    const struct
    {
        const char* what;
        Bytes file;
        bool loads;
    } cases[] = {
        { "version 1", ByteWriter().text ("VNOL", 4).u32 (1).u32 (0).append (body).bytes, true },
        { "version 2", writeVersion2 (body, { 0, 0, 0, 0 }), true },
        { "version 1, fault in the last piece", ByteWriter().text ("VNOL", 4).u32 (1).u32 (0).append (broken).bytes,
          false },
        { "version 2, fault in the last piece", writeVersion2 (broken, { 0, 0, 0, 0 }), false },
    };
    for (const auto& c : cases)
    {
        ModelInfo entry;
        entry.file = temp.write ("model.bin", c.file).getFullPathName();
        const auto model = loadModel (entry);
        ASSERT_EQ (model != nullptr, c.loads) << c.what;
        EXPECT_EQ (loadBytes (c.file) != nullptr, c.loads) << c.what << ", from memory";
        if (model != nullptr)
        {
            EXPECT_EQ (bodyOf (*model), body) << c.what;
        }
    }
}
