// What a loaded model answers: style tables, distributions, position fallbacks and context tokens.
#include "processor/models/ModelLoader.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/ModelTestTries.h"

#include <gtest/gtest.h>

using namespace olvanto::modelwriter;
using namespace olvanto::test;

namespace
{
Style namedStyle (const std::string& name)
{
    Style s;
    s.name = name;
    return s;
}

// Builds a style whose keys are given directly, so that a test can write tables that break the
// rules. A key is a node offset, the index of its first entry and an entry count; the entries are
// all alike because just their number matters here.
Style styleWithKeys (std::vector<Style::Key> keys, std::size_t entryCount)
{
    Style s;
    s.name = "s";
    s.keys = std::move (keys);
    s.entries.resize (entryCount, { 1.0f, 1 });
    return s;
}

// Reduces a span to its tokens in order, so that a whole distribution can be compared at once. An
// empty span gives an empty vector.
std::vector<std::uint32_t> tokensOf (CandidateSpan span)
{
    std::vector<std::uint32_t> tokens;
    for (int i = 0; i < span.count; ++i)
        tokens.push_back (span.entries[i].token);
    return tokens;
}
} // namespace

TEST (ModelStyles, SectionsAreCheckedAndNamesRead)
{
    const auto trie = makeSampleTrie();
    const auto bodySize = static_cast<std::uint32_t> (writePackedBody (trie).size());
    // A node head has 8 bytes, so this is the highest offset at which one still fits into the
    // body. One byte further, the head would pass the end.
    const auto lastNode = bodySize - 8;

    auto file = [&] (std::vector<Style> styles) { return writeVersion2 (trie, styles); };
    // Bytes behind the last style are accepted, unlike bytes missing from a table, which cutShort
    // produces by taking one byte off the end.
    auto withTrailingBytes = [&] (std::vector<Style> styles)
    {
        auto bytes = file (std::move (styles));
        bytes.insert (bytes.end(), { 1, 2, 3, 4, 5 });
        return bytes;
    };
    auto cutShort = [&] (std::vector<Style> styles)
    {
        auto bytes = file (std::move (styles));
        bytes.pop_back();
        return bytes;
    };
    // The body starts at 16, so the style count is the word at 16 + bodySize. Changing it alone
    // makes the count disagree with the styles that are stored.
    auto countPatched = [&] (std::vector<Style> styles, std::uint32_t count)
    { return withWord (file (std::move (styles)), 16 + bodySize, count); };

    const struct
    {
        const char* what;
        Bytes bytes;
        bool loads;
        std::vector<const char*> names; // UTF-8
        int fourIndex;
        int acidIndex;
    } cases[] = {
        { "no styles", file ({}), true, {}, -1, -1 },
        { "a name of all 16 bytes", file ({ namedStyle ("abcdefghijklmnop") }), true, { "abcdefghijklmnop" }, -1, -1 },
        { "ISO 8859-1 name", file ({ namedStyle ("\xe9t\xe9") }), true, { "\xc3\xa9t\xc3\xa9" }, -1, -1 },
        { "two styles named 4/4",
          file ({ namedStyle ("4/4"), namedStyle ("acid"), namedStyle ("4/4") }),
          true,
          { "4/4", "acid", "4/4" },
          0,
          1 },
        { "names compare with case",
          file ({ namedStyle ("ACID"), namedStyle ("4/4 ") }),
          true,
          { "ACID", "4/4 " },
          -1,
          -1 },
        { "bytes after the last style", withTrailingBytes ({ namedStyle ("acid") }), true, { "acid" }, -1, 0 },
        { "keys at the first and the last node",
          file ({ styleWithKeys ({ { 0, 0, 1 }, { lastNode, 1, 2 } }, 3) }),
          true,
          { "s" },
          -1,
          -1 },
        { "key of a node past the body", file ({ styleWithKeys ({ { lastNode + 1, 0, 1 } }, 1) }), false, {}, -1, -1 },
        { "key entries past the table", file ({ styleWithKeys ({ { 0, 2, 2 } }, 3) }), false, {}, -1, -1 },
        { "two keys of one node", file ({ styleWithKeys ({ { 16, 0, 1 }, { 16, 0, 1 } }, 1) }), false, {}, -1, -1 },
        { "keys out of order", file ({ styleWithKeys ({ { 24, 0, 1 }, { 16, 0, 1 } }, 1) }), false, {}, -1, -1 },
        { "tables cut short", cutShort ({ styleWithKeys ({ { 0, 0, 1 } }, 1) }), false, {}, -1, -1 },
        { "more styles counted than stored", countPatched ({ namedStyle ("a") }, 2), false, {}, -1, -1 },
        { "a style count of 2^32-1", countPatched ({}, 0xffffffff), false, {}, -1, -1 },
    };

    for (const auto& c : cases)
    {
        const auto model = loadBytes (c.bytes);
        ASSERT_EQ (model != nullptr, c.loads) << c.what;
        if (model == nullptr)
            continue;
        // Asserted before the loop, which indexes the model's styles by the expected count.
        ASSERT_EQ (model->styles.size(), c.names.size()) << c.what;
        for (std::size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ (model->styles[i].name, juce::String::fromUTF8 (c.names[i])) << c.what;
        // An index is the position of the first style with exactly that name, or -1. This is why
        // the second 4/4 is passed over and ACID is not taken for acid.
        EXPECT_EQ (model->fourStyleIndex, c.fourIndex) << c.what;
        EXPECT_EQ (model->acidStyleIndex, c.acidIndex) << c.what;
    }
}

// The distribution comes from the first style index if that style has a key for the node, else
// from the second, else from the node's own entries. A style replaces the node's list and is not
// merged with it: node 5 gives 0xa1, 0xa2 with acid first, and 0xf5 with 4/4 first.
TEST (ModelStyles, TheFirstEnabledStyleThatHoldsANodeGivesItsDistribution)
{
    const auto trie = makeSampleTrie();
    // Style keys name nodes by their byte offset in the packed body, so the offsets are taken from
    // the same trie that is written to the file. The root is at offset 0.
    const auto five = packedNodeOffset (trie, { 5 });
    const auto nine = packedNodeOffset (trie, { 9 });

    Style acid = namedStyle ("acid");
    acid.addNode (five, { { 1.0f, 0xa1 }, { 0.5f, 0xa2 } }).addNode (nine, { { 1.0f, 0xa9 } });
    Style four = namedStyle ("4/4");
    four.addNode (0, { { 1.0f, 0xf0 } }).addNode (five, { { 1.0f, 0xf5 } });

    // The order in the file sets the indexes: 4/4 becomes 0 and acid 1, although the cases mostly
    // ask for acid first.
    const auto model = loadBytes (writeVersion2 (trie, { four, acid }));
    ASSERT_NE (model, nullptr);
    ASSERT_EQ (model->acidStyleIndex, 1);
    ASSERT_EQ (model->fourStyleIndex, 0);
    const int a = model->acidStyleIndex;
    const int f = model->fourStyleIndex;

    const auto* root = model->getRootNode();
    const auto* nodeFive = root->findChild (5);
    const auto* nodeNine = root->findChild (9);
    const auto* nodeSeven = nodeFive->findChild (7);

    using Tokens = std::vector<std::uint32_t>;
    // The model has two styles, so index 2 is the first one out of range. Any negative index
    // counts as disabled, not just -1, and a skipped first index still lets the second one answer.
    const struct
    {
        const char* what;
        const TrieNode* node;
        int first, second;
        Tokens expected;
    } cases[] = {
        { "both hold it: the first wins", nodeFive, a, f, { 0xa1, 0xa2 } },
        { "both hold it, other order", nodeFive, f, a, { 0xf5 } },
        { "only the second holds it", root, a, f, { 0xf0 } },
        { "only the first holds it", nodeNine, a, f, { 0xa9 } },
        { "neither holds it", nodeSeven, a, f, { 0x104 } },
        { "no style enabled", nodeFive, -1, -1, { 0x102, 0x203 } },
        { "indexes out of range are skipped", nodeFive, 2, 99, { 0x102, 0x203 } },
        { "a negative first index is skipped", nodeFive, -7, f, { 0xf5 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tokensOf (model->getDistribution (c.node, c.first, c.second)), c.expected) << c.what;

    EXPECT_EQ (model->findStyleIndex ("4/4"), 0);
    EXPECT_EQ (model->findStyleIndex ("Acid"), -1);
}

TEST (ModelStyles, AStyleSectionOffTheWordGridIsStillReadAsWords)
{
    // A body length that is no multiple of 4 puts the section on an odd address inside the file's bytes.
    const auto trie = makeSampleTrie();
    auto body = writePackedBody (trie);
    // Nodes and entries take 8 bytes each, so one extra byte makes the length odd and moves the
    // section to an odd offset. The filler also shows that a version 2 body may end in bytes that
    // belong to no node.
    body.push_back (0x5a);
    Style acid = namedStyle ("acid");
    acid.addNode (packedNodeOffset (trie, { 9 }), { { 0.75f, 0xab } });

    const auto model = loadBytes (writeVersion2 (body, writeStyleSection ({ acid })));
    ASSERT_NE (model, nullptr);
    ASSERT_EQ (model->acidStyleIndex, 0);
    const auto span = model->getDistribution (model->getRootNode()->findChild (9), 0, -1);
    ASSERT_EQ (span.count, 1);
    EXPECT_EQ (span.entries[0].token, 0xabu);
    EXPECT_FLOAT_EQ (span.entries[0].weight, 0.75f);
    // Reading a TrieEntry through a misaligned pointer is undefined in C++, so correct values are
    // not enough: the address in the span must be aligned as well.
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (span.entries) % alignof (TrieEntry), 0u);
}

//==============================================================================
TEST (ModelPositions, PositionChildrenOfTheRootAreTheStepFallback)
{
    const auto model = loadBytes (writeVersion1 (makeSampleTrie()));
    ASSERT_NE (model, nullptr);

    // Steps repeat every 16 and negative ones wrap upwards: 19 = 16 + 3, -13 = -16 + 3 and 1603 =
    // 100 * 16 + 3 all reach position 3. The % operator alone would leave -13 negative.
    for (const juce::int64 step : { 3, 19, -13, 1603 })
    {
        const auto* node = model->findPositionNode (step);
        ASSERT_NE (node, nullptr) << step;
        EXPECT_EQ (node->getToken(), positionToken (3)) << step;
    }
    // Here -1 wraps to 15. A position child without entries counts as absent, because it has no
    // candidates to offer.
    for (const juce::int64 step : { 0, 4, 5, 15, -1 })
        EXPECT_EQ (model->findPositionNode (step), nullptr) << step << ": no child, or one without entries";

    // The root is the whole body here, so the lookup has to respect its children flag: no node
    // follows that could be read as a first child.
    Node withoutChildren;
    withoutChildren.add (1, 1.0f);
    const auto leafOnly = loadBytes (writeVersion1 (withoutChildren));
    ASSERT_NE (leafOnly, nullptr);
    EXPECT_EQ (leafOnly->findPositionNode (3), nullptr);

    // Raw tokens are 8 bits wide, so a raw model has no position children: none is looked for.
    const auto raw = loadBytes (writeRaw (makeRawCompatibleTrie()));
    ASSERT_NE (raw, nullptr);
    for (juce::int64 step = 0; step < 16; ++step)
        EXPECT_EQ (raw->findPositionNode (step), nullptr) << step;
}

// The class sits in bits 6 and 7. The packed rows fit the step modulo 4: 6 gives class 2 and 0x15
// | 0x80 = 0x95, -1 wraps to class 3 and 1 | 0xc0 = 0xc1. The raw form uses another table: step 3
// gives 0x55, class 1, where the packed rule would give 0xd5. The class is combined by OR, not
// added: code 0x7f at step 7 gives 0xff, while a sum would run into bit 8.
TEST (ModelPositions, ContextTokensCarryThePositionClassOfTheStep)
{
    const auto packed = loadBytes (writeVersion1 (makeSampleTrie()));
    const auto raw = loadBytes (writeRaw (makeRawCompatibleTrie()));
    ASSERT_NE (packed, nullptr);
    ASSERT_NE (raw, nullptr);

    const struct
    {
        const Model& model;
        int code;
        juce::int64 step;
        std::uint32_t token;
    } cases[] = {
        { *packed, 0x15, 0, 0x15 }, { *packed, 0x15, 6, 0x95 }, { *packed, 0x7f, 7, 0xff }, { *packed, 1, -1, 0xc1 },
        { *packed, 2, 17, 0x42 },   { *raw, 0x15, 0, 0x15 },    { *raw, 0x15, 1, 0x55 },    { *raw, 0x15, 3, 0x55 },
        { *raw, 0x15, 4, 0x15 },    { *raw, 0x15, 6, 0x95 },    { *raw, 0x3f, 7, 0xff },    { *raw, 0xff, 15, 0xff },
        { *raw, 0, -1, 0xc0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.model.makeContextToken (c.code, c.step), c.token)
            << (c.model.isRaw ? "raw" : "packed") << " code " << c.code << " step " << c.step;
}
