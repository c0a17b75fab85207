// Loading model files in their three forms and converting the raw form.
#include "processor/models/ModelLoader.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/ModelTestTries.h"

#include <gtest/gtest.h>

using namespace olvanto::modelwriter;
using namespace olvanto::test;

namespace
{
// Smallest version 1 file: the magic, the version and one more word make a header of 12 bytes, and
// a root without children or entries adds its 8 byte head, so the file has 20 bytes.
Bytes emptyRootVersion1()
{
    ByteWriter w;
    w.text ("VNOL", 4).u32 (1).u32 (0).node (0, 0, false, 0);
    return w.bytes;
}

// Smallest version 2 body, again one empty root, with the caller's bytes behind it as the style
// section. The header takes 16 bytes and the body bytes 16 to 23, so a section of four bytes
// starts at 24 and the file ends at 28. An empty argument leaves out even the style count.
Bytes minimalVersion2 (const Bytes& styleSection)
{
    ByteWriter body;
    body.node (0, 0, false, 0);
    return writeVersion2 (body.bytes, styleSection);
}
} // namespace

TEST (ModelLoading, HeadersAndLengthsDecideWhetherAFileLoads)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
        bool loads;
        // Distance from the start of the model's data to its root. It is the header size for
        // versions 1 and 2, and 0 for the raw form, which has no header. Rows that do not load
        // leave it unused.
        std::size_t rootOffset;
        bool isRaw;
    };
    const Bytes fourZeroBytes { 0, 0, 0, 0 };
    const auto version2 = minimalVersion2 (fourZeroBytes);
    // The word at offset 12 of a version 2 file is the body length. With the 28 byte file, 7 is
    // less than one node head, 13 would end at byte 29, and 12 ends exactly at 28, which leaves no
    // room for the style count. The raw form has no magic: a first word of 0 selects it, and that
    // word is also the root's sibling distance.
    const Case cases[] = {
        { "version 1 of exactly 20 bytes", emptyRootVersion1(), true, 12, false },
        { "version 1 of 19 bytes", truncated (emptyRootVersion1(), 19), false, 0, false },
        { "version 2, body of 8 bytes, no styles", version2, true, 16, false },
        { "version 2 ending right after its body", minimalVersion2 ({}), false, 0, false },
        { "version 2 of 23 bytes", truncated (version2, 23), false, 0, false },
        { "version 2 with body length 7", withWord (version2, 12, 7), false, 0, false },
        { "version 2 whose body passes the end", withWord (version2, 12, 13), false, 0, false },
        { "version 2 whose body ends at the end", withWord (version2, 12, 12), false, 0, false },
        { "version 3", withWord (emptyRootVersion1(), 4, 3), false, 0, false },
        { "version 0", withWord (emptyRootVersion1(), 4, 0), false, 0, false },
        { "magic in lower case", withWord (emptyRootVersion1(), 0, 0x6c6f6e76), false, 0, false },
        { "magic and version only", truncated (emptyRootVersion1(), 8), false, 0, false },
        { "magic in 11 bytes", truncated (emptyRootVersion1(), 11), false, 0, false },
        { "first word neither magic nor 0", withWord (Bytes (8, 0), 0, 1), false, 0, false },
        { "raw form of one empty node", Bytes (8, 0), true, 0, true },
        { "four zero bytes", fourZeroBytes, false, 0, false },
        { "empty file", {}, false, 0, false },
    };

    TemporaryFolder temp;
    for (const auto& c : cases)
    {
        ModelInfo entry;
        entry.file = temp.write ("model.bin", c.bytes).getFullPathName();
        // The loader is given more than the path: the checks below expect the voice and the
        // description to come back unchanged in the model's info.
        entry.inputVoice = fxVoice;
        entry.description = "tagged";
        const auto model = loadModel (entry);
        ASSERT_EQ (model != nullptr, c.loads) << c.what;
        if (model == nullptr)
            continue;

        EXPECT_EQ (reinterpret_cast<const char*> (model->root) - static_cast<const char*> (model->data.getData()),
                   static_cast<std::ptrdiff_t> (c.rootOffset))
            << c.what;
        EXPECT_EQ (model->isRaw, c.isRaw) << c.what;
        EXPECT_TRUE (model->styles.empty()) << c.what;
        EXPECT_EQ (model->fourStyleIndex, -1) << c.what;
        EXPECT_EQ (model->acidStyleIndex, -1) << c.what;
        EXPECT_EQ (model->info.file, entry.file) << c.what;
        EXPECT_EQ (model->info.inputVoice, fxVoice) << c.what;
        EXPECT_EQ (model->info.description, "tagged") << c.what;
        // A raw model holds the converted body instead of the file's bytes, so the size is
        // compared just for the forms that keep their header in front of the body.
        if (! c.isRaw)
        {
            EXPECT_EQ (model->data.getSize(), c.bytes.size()) << c.what << ": the file is kept whole";
        }
    }
}

TEST (ModelLoading, FilesThatCannotBeReadGiveNoModel)
{
    TemporaryFolder temp;
    // The second path is the folder itself: it exists but is no file, so a check for existence
    // alone would not be enough.
    for (const auto& path : { temp.folder.getChildFile ("missing.bin"), temp.folder })
    {
        ModelInfo entry;
        entry.file = path.getFullPathName();
        EXPECT_EQ (loadModel (entry), nullptr) << entry.file;
    }
}

TEST (ModelLoading, EveryFormKeepsTheTrieAsWritten)
{
    const auto trie = makeSampleTrie();
    // Raw tokens have 8 bits, so the raw form needs a trie of its own. Both tries share the nodes
    // looked up below: 5, and 7 under it with the entry 0x104.
    const auto rawTrie = makeRawCompatibleTrie();
    const struct
    {
        const char* what;
        Bytes file;
        // Refers to one of the two local tries, which have to outlive the table.
        const Node& expected;
    } forms[] = {
        { "version 1", writeVersion1 (trie, 0xdeadbeef), trie },
        { "version 2", writeVersion2 (trie, {}), trie },
        { "raw", writeRaw (rawTrie), rawTrie },
    };

    for (const auto& form : forms)
    {
        const auto model = loadBytes (form.file);
        ASSERT_NE (model, nullptr) << form.what;
        // The raw file is compared with the packed bytes of its trie too, so conversion must give
        // exactly what the writer would have written in packed form. The version 1 row also shows
        // that the third header word, here 0xdeadbeef, does not affect loading.
        EXPECT_EQ (bodyOf (*model), writePackedBody (form.expected)) << form.what;

        const auto* root = model->getRootNode();
        const auto* five = root->findChild (5);
        ASSERT_NE (five, nullptr) << form.what;
        EXPECT_EQ (five->getEntryCount(), 2) << form.what;
        const auto* sevenAfterFive = five->findChild (7);
        ASSERT_NE (sevenAfterFive, nullptr) << form.what;
        EXPECT_EQ (sevenAfterFive->getEntries()[0].token, 0x104u) << form.what;
        EXPECT_FLOAT_EQ (sevenAfterFive->getEntries()[0].weight, 1.0f) << form.what;
        EXPECT_EQ (five->findChild (6), nullptr) << form.what;
        EXPECT_EQ (sevenAfterFive->findChild (1), nullptr) << form.what << ": a leaf has no children";
    }
}

// The upper seven bits of a packed token word hold the children flag (bit 25) and the entry count
// (bits 26 to 31), so a comparison of whole words would miss nodes that have either. 0xfe000005
// differs from 5 in just those bits and finds the same child; bit 23 belongs to the token, so
// setting it gives another token.
TEST (ModelLoading, LookupsCompareOnlyTheLow25TokenBits)
{
    const auto model = loadBytes (writeVersion1 (makeSampleTrie()));
    ASSERT_NE (model, nullptr);
    const auto* root = model->getRootNode();
    EXPECT_NE (root->findChild (5), nullptr);
    EXPECT_EQ (root->findChild (0xfe000005), root->findChild (5));
    EXPECT_EQ (root->findChild (5 | (1u << 23)), nullptr);
}

// Dropping entries shortens a node, so sibling distances must be worked out again. Node 1 takes 8
// + 200 * 8 = 1608 bytes raw and 8 + 63 * 8 = 512 packed. With 48 bytes of descendants, the
// distance to node 6 falls from 1656 to 560.
TEST (RawConversion, ANodeOfMoreThan63EntriesKeepsItsFirst63AndSiblingsStillLand)
{
    Node trie;
    auto& wide = trie.child (1);
    for (std::uint32_t i = 0; i < 200; ++i)
        wide.add (i, static_cast<float> (i));
    wide.child (2).add (0x22, 0.5f).child (3).add (0x33, 0.25f);
    wide.child (4).add (0x44, 1.0f);
    trie.child (6).add (0x66, 0.125f);

    auto expected = trie;
    // The expected trie differs from the source in this one list. The descendants of the wide node
    // must survive the cut.
    expected.children[0].entries.resize (TrieNode::maxEntries);

    const auto model = loadBytes (writeRaw (trie));
    ASSERT_NE (model, nullptr);
    EXPECT_TRUE (model->isRaw);
    EXPECT_EQ (bodyOf (*model), writePackedBody (expected));

    const auto* root = model->getRootNode();
    const auto* packedWide = root->findChild (1);
    ASSERT_NE (packedWide, nullptr);
    EXPECT_EQ (packedWide->getEntryCount(), 63);
    EXPECT_EQ (packedWide->getEntries()[62].token, 62u);
    ASSERT_NE (root->findChild (6), nullptr);
    EXPECT_EQ (root->findChild (6)->getEntries()[0].token, 0x66u);
    // Node 4 is reached over the sibling distance of node 2, which has a child of its own, so this
    // checks a distance inside the shortened subtree.
    ASSERT_NE (packedWide->findChild (4), nullptr);
    EXPECT_EQ (packedWide->findChild (4)->getEntries()[0].token, 0x44u);
}

TEST (RawConversion, BodiesThatDoNotTileOrPointBetweenNodesAreRejected)
{
    // Raw node head: sibling distance, token byte, hasChildren byte, entry count byte, one ignored byte.
    auto rawNode = [] (ByteWriter& w, std::uint32_t sibling, std::uint8_t token, bool children, std::uint8_t count)
    {
        // The last head byte and the upper half of each entry's second word are filled with
        // non-zero values, which must not stop a body from loading.
        w.u32 (sibling).u8 (token).u8 (children ? 1 : 0).u8 (count).u8 (0xee);
        for (std::uint8_t i = 0; i < count; ++i)
            w.f32 (0.5f).u16 (i).u16 (0xffff);
    };
    // The root takes bytes 0 to 7, the first child with its two entries 8 to 31, and the second
    // child 32 to 39. Distances count from the node's own start, so 24 lands on 32, where the
    // second child begins, 16 lands on 24, inside the entries, and 64 lands on 72, past the end.
    auto twoChildren = [&] (std::uint32_t firstSibling)
    {
        ByteWriter w;
        rawNode (w, 0, 0, true, 0);
        rawNode (w, firstSibling, 1, false, 2);
        rawNode (w, 0, 2, false, 0);
        return w.bytes;
    };
    // A first child follows directly after its parent's entries. Here the flag is set on the node
    // that ends the body, so no bytes are left for that child.
    auto lastNodeClaimsChildren = [&]
    {
        ByteWriter w;
        rawNode (w, 0, 0, true, 0);
        rawNode (w, 0, 1, true, 1);
        return w.bytes;
    };
    // The node at 8 has no entries, so its first child is at 16, and the distance 8 names 16 as
    // its sibling too. One node cannot hold both places in the tree.
    auto siblingIsOwnChild = [&]
    {
        ByteWriter w;
        rawNode (w, 0, 0, true, 0);
        rawNode (w, 8, 1, true, 0); // its "next sibling" is its own first child
        rawNode (w, 0, 2, false, 0);
        return w.bytes;
    };
    auto appended = [] (Bytes bytes, std::size_t extra)
    {
        bytes.insert (bytes.end(), extra, 0);
        return bytes;
    };

    const struct
    {
        const char* what;
        Bytes raw;
        bool loads;
    } cases[] = {
        { "sibling on the next node", twoChildren (24), true },
        { "sibling into the middle of a node", twoChildren (16), false },
        { "sibling past the end", twoChildren (64), false },
        { "trailing bytes short of a node", appended (twoChildren (24), 4), false },
        { "entries running past the end", truncated (twoChildren (24), 36), false },
        { "a last node that claims children", lastNodeClaimsChildren(), false },
        { "a sibling that is the node's own child", siblingIsOwnChild(), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (loadBytes (c.raw) != nullptr, c.loads) << c.what;

    // Calls the converter without the loader. No node here has more than 63 entries, and heads and
    // entries take 8 bytes in both forms, so the 40 raw bytes stay 40.
    juce::MemoryBlock packed;
    EXPECT_TRUE (convertRawModelBody (toBlock (twoChildren (24)), packed));
    EXPECT_EQ (packed.getSize(), 40u);
    EXPECT_FALSE (convertRawModelBody (toBlock (twoChildren (16)), packed));
}

TEST (ModelLoading, AStyleKeyAddressesAtMost63EntriesAndOnlyEntriesItsStyleHolds)
{
    const auto trie = makeSampleTrie();
    const auto bodySize = static_cast<std::uint32_t> (writePackedBody (trie).size());
    const auto five = packedNodeOffset (trie, { 5 });

    auto acidWith = [&] (std::vector<Style::Key> keys, std::uint32_t entryCount)
    {
        Style acid;
        acid.name = "acid";
        acid.keys = std::move (keys);
        for (std::uint32_t i = 0; i < entryCount; ++i)
            acid.entries.push_back ({ 1.0f, 0x200 + i });
        return writeVersion2 (trie, { acid });
    };
    // The style's head follows the style count: its key count at +16, its entry count at +20.
    const auto headAt = 16 + bodySize + 4;

    const struct
    {
        const char* what;
        Bytes bytes;
        bool loads;
        int count;
        std::uint32_t firstToken;
    } cases[] = {
        { "a key of 63 entries ending at the table's end", acidWith ({ { five, 1, 63 } }, 64), true, 63, 0x201 },
        { "a key of 63 entries one past it", acidWith ({ { five, 1, 63 } }, 63), false, 0, 0 },
        { "one key of one entry", acidWith ({ { five, 0, 1 } }, 1), true, 1, 0x200 },
        { "no keys", acidWith ({}, 0), true, 2, 0x102 },
        { "a key count one more than stored", withWord (acidWith ({ { five, 0, 1 } }, 1), headAt + 16, 2), false, 0,
          0 },
        { "an entry count one more than stored", withWord (acidWith ({ { five, 0, 1 } }, 1), headAt + 20, 2), false, 0,
          0 },
    };
    for (const auto& c : cases)
    {
        const auto model = loadBytes (c.bytes);
        ASSERT_EQ (model != nullptr, c.loads) << c.what;
        if (model == nullptr)
            continue;
        ASSERT_EQ (model->acidStyleIndex, 0) << c.what;
        const auto span = model->getDistribution (model->getRootNode()->findChild (5), model->acidStyleIndex, -1);
        ASSERT_EQ (span.count, c.count) << c.what;
        EXPECT_EQ (span.entries[0].token, c.firstToken) << c.what;
    }
}
