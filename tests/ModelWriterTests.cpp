// The test tooling's writer, pinned to hand-written bytes, so that it cannot drift together with the reader.
#include "tools/modelwriter/ModelWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

using namespace olvanto::modelwriter;

namespace
{
std::string hex (const Bytes& bytes)
{
    std::string text;
    // Two digits and the terminator that snprintf adds.
    char pair[3];
    for (auto b : bytes)
    {
        std::snprintf (pair, sizeof (pair), "%02x", b);
        text += pair;
    }
    return text;
}

/** Root (one entry) with children 1 (one entry) and 2 (none). */
Node smallTrie()
{
    Node root;
    root.add (7, 0.5f);
    root.child (1).add (2, 1.0f);
    root.child (2);
    return root;
}

// Words are little-endian. The root's second word reads 0x06000000: bit 25 says it has children,
// and the count from bit 26 up is 1. An entry is a weight followed by a token. The root fills 16
// bytes, so child 1 is at 16 and child 2 at 32, and the body has 40 bytes, the 0x28 in the version
// 2 header below.
const std::string smallPackedBody = "00000000"
                                    "00000006"
                                    "0000003f"
                                    "07000000" // root: children, 1 entry
                                    "10000000"
                                    "01000004"
                                    "0000803f"
                                    "02000000" // child 1: sibling 16 bytes on
                                    "00000000"
                                    "02000000"; // child 2: the last
} // namespace

TEST (ModelWriter, WritesEachFormByteForByte)
{
    const auto trie = smallTrie();
    Style acid;
    acid.name = "acid";
    // The path leads to child 1 at offset 16, which must appear as 10000000 in the key.
    acid.addNode (packedNodeOffset (trie, { 1 }), { { 0.25f, 9 } });

    // The raw row has the same distances and entries as the packed body, but its second word is
    // split into bytes: token, children flag, entry count and an unused one. The key's last word
    // holds the entry count from bit 26 up, with the index of the first entry below it.
    const struct
    {
        const char* what;
        Bytes written;
        std::string expected;
    } cases[] = {
        { "packed body", writePackedBody (trie), smallPackedBody },
        { "version 1", writeVersion1 (trie, 0x01020304),
          "564e4f4c"
          "01000000"
          "04030201"
              + smallPackedBody },
        { "version 2", writeVersion2 (trie, { acid }),
          "564e4f4c"
          "02000000"
          "00000000"
          "28000000"
              + smallPackedBody
              + "01000000"
                "61636964000000000000000000000000"
                "01000000"
                "01000000" // name, one key, one entry
                "10000000"
                "00000004" // node 16, entries 0.. count 1
                "0000803e"
                "09000000" },
        { "raw", writeRaw (trie),
          "00000000"
          "00010100"
          "0000003f"
          "07000000"
          "10000000"
          "01000100"
          "0000803f"
          "02000000"
          "00000000"
          "02000000" },
        { "kit", writeKit (trie, 0x01),
          "44475432"
          "04000000"
          "01000000"
              + smallPackedBody },
    };
    for (const auto& c : cases)
        EXPECT_EQ (hex (c.written), c.expected) << c.what;
}

// Each value is the first one past its limit: 64 entries for a 6 bit count, token 2^25 for 25
// bits, raw token 256 for 8 bits, and 17 characters for a 16 byte name. The writer must throw,
// because cutting a value to fit would give a valid file with other contents.
TEST (ModelWriter, RefusesWhatAFormatCannotHold)
{
    Node wide;
    for (std::uint32_t i = 0; i < 64; ++i)
        wide.add (i, 1.0f);
    EXPECT_THROW (writePackedBody (wide), std::invalid_argument);
    // The raw count is a whole byte, so the same node is legal there. The conversion tests rely on
    // this to write nodes that the packed form cannot hold.
    EXPECT_NO_THROW (writeRaw (wide));

    Node wideToken;
    wideToken.child (1u << 25);
    EXPECT_THROW (writePackedBody (wideToken), std::invalid_argument);

    Node rawToken;
    rawToken.child (256);
    EXPECT_THROW (writeRaw (rawToken), std::invalid_argument);

    Style longName;
    longName.name = "seventeen bytes!!";
    EXPECT_THROW (writeStyleSection ({ longName }), std::invalid_argument);
    // The small trie has children 1 and 2 but no 3. A path that leads nowhere throws instead of
    // giving an offset that could be mistaken for a node.
    EXPECT_THROW (packedNodeOffset (smallTrie(), { 3 }), std::invalid_argument);
}

TEST (ModelWriter, SyntheticTriesHaveTheSizeTheirShapePredicts)
{
    const SyntheticShape shape { 3, 4, 5 };
    const auto body = writePackedBody (makeSyntheticTrie (shape, 42));
    // The prediction is made from the shape alone, so the seed may change the contents of a trie
    // but not its size.
    EXPECT_EQ (body.size(), packedSizeOf (shape));
    EXPECT_EQ (body, writePackedBody (makeSyntheticTrie (shape, 42))) << "the same seed gives the same trie";
}
