/*
 * Writes a tree of nodes with weighted entries as bytes, depth first: a node's record, its
 * entries, then its children. Each node stores the distance to its next sibling, so a reader can
 * step over a subtree without parsing it. The packed layout is the body of version 1, version 2
 * and kit files; the raw layout stands alone. Everything goes through ByteWriter, whose calls
 * return the writer, so the order of a chain is the order in the file. The last part makes trees
 * of a given shape from a seed and computes their packed size.
 */
#include "tools/modelwriter/ModelWriter.h"

#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>

namespace olvanto::modelwriter
{
namespace
{
// The second word of a packed node holds the token in bits 0 to 24, the children flag in bit 25
// and the entry count in bits 26 to 31; hence tokens below 2^25 and at most 63 entries.
constexpr std::uint32_t packedTokenLimit = 1u << 25;
constexpr std::size_t packedMaxEntries = 63;
// The raw layout gives the entry count and the node token one byte each and an entry's token two.
constexpr std::size_t rawMaxEntries = 255;
constexpr std::uint32_t rawNodeTokenLimit = 256;
constexpr std::uint32_t rawEntryTokenLimit = 65536;
constexpr std::size_t recordSize = 8;
constexpr std::size_t styleNameSize = 16;

// Copies the bytes because reading a float through an integer pointer is undefined behaviour.
std::uint32_t floatBits (float value)
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

/** Bytes of a node's subtree in the packed (or raw) layout; both use 8-byte records. */
std::size_t subtreeSize (const Node& node, std::size_t maxEntries)
{
    if (node.entries.size() > maxEntries)
        throw std::invalid_argument ("a node has more entries than the format holds");
    // A node with 2 entries and one leaf child with 1 entry takes 8 * 3 + 8 * 2 = 40 bytes.
    auto size = recordSize * (1 + node.entries.size());
    for (const auto& c : node.children)
        size += subtreeSize (c, maxEntries);
    return size;
}

// Throws where a plain cast would cut the size short and send the reader to a wrong place.
std::uint32_t toDistance (std::size_t size)
{
    if (size > 0xffffffffu)
        throw std::invalid_argument ("a subtree is larger than a 32-bit sibling distance");
    return static_cast<std::uint32_t> (size);
}

void writePackedNode (ByteWriter& out, const Node& node, bool isLastChild)
{
    if (node.token >= packedTokenLimit)
        throw std::invalid_argument ("a node token is wider than 25 bits");
    // The distance counts from the start of this node: 24 for a leaf with 2 entries. 0 marks the
    // last child, and the root too.
    const auto sibling = isLastChild ? 0u : toDistance (subtreeSize (node, packedMaxEntries));
    out.node (sibling, node.token, ! node.children.empty(), static_cast<std::uint32_t> (node.entries.size()));
    for (const auto& e : node.entries)
        out.entry (e.weight, e.token);
    for (std::size_t i = 0; i < node.children.size(); ++i)
        writePackedNode (out, node.children[i], i + 1 == node.children.size());
}

void writeRawNode (ByteWriter& out, const Node& node, bool isLastChild)
{
    if (node.token >= rawNodeTokenLimit)
        throw std::invalid_argument ("a raw node token is wider than 8 bits");
    const auto sibling = isLastChild ? 0u : toDistance (subtreeSize (node, rawMaxEntries));
    // 4 + 1 + 1 + 1 + 1 bytes; the closing zero fills the record up to the 8 bytes subtreeSize
    // counts on.
    out.u32 (sibling)
        .u8 (static_cast<std::uint8_t> (node.token))
        .u8 (node.children.empty() ? 0 : 1)
        .u8 (static_cast<std::uint8_t> (node.entries.size()))
        .u8 (0);
    for (const auto& e : node.entries)
    {
        if (e.token >= rawEntryTokenLimit)
            throw std::invalid_argument ("a raw entry token is wider than 16 bits");
        // The zero pads the entry to 8 bytes as well.
        out.u32 (floatBits (e.weight)).u16 (static_cast<std::uint16_t> (e.token)).u16 (0);
    }
    for (std::size_t i = 0; i < node.children.size(); ++i)
        writeRawNode (out, node.children[i], i + 1 == node.children.size());
}

ByteWriter modelHeader (std::uint32_t version, std::uint32_t reserved)
{
    ByteWriter out;
    out.text ("VNOL", 4).u32 (version).u32 (reserved);
    return out;
}
} // namespace

//==============================================================================
Node& Node::child (std::uint32_t childToken)
{
    // Siblings are searched first, so a token appears once among the children made here. The
    // reference returned holds only until this node gets another child, since the vector may then
    // move.
    for (auto& c : children)
        if (c.token == childToken)
            return c;
    children.push_back ({});
    children.back().token = childToken;
    return children.back();
}

// Nodes missing on the way are created; an empty path returns this node.
Node& Node::path (std::initializer_list<std::uint32_t> tokens)
{
    auto* node = this;
    for (auto t : tokens)
        node = &node->child (t);
    return *node;
}

Node& Node::add (std::uint32_t entryToken, float weight)
{
    entries.push_back ({ weight, entryToken });
    return *this;
}

Style& Style::addNode (std::uint32_t nodeOffset, const std::vector<Entry>& distribution)
{
    // The key is made before the entries are inserted, while entries.size() is still the index of
    // the first new one: with 5 entries stored, a distribution of 3 gets start 5 and count 3.
    keys.push_back (
        { nodeOffset, static_cast<std::uint32_t> (entries.size()), static_cast<std::uint32_t> (distribution.size()) });
    entries.insert (entries.end(), distribution.begin(), distribution.end());
    return *this;
}

//==============================================================================
Bytes writePackedBody (const Node& root)
{
    ByteWriter out;
    // Besides the size, this walk over the whole tree checks the entry count of every node;
    // writePackedNode skips the walk for last children.
    out.bytes.reserve (subtreeSize (root, packedMaxEntries));
    writePackedNode (out, root, true);
    return std::move (out.bytes);
}

// Offsets count from the start of the body, without the file header; an empty path gives 0, the
// root.
std::uint32_t packedNodeOffset (const Node& root, std::initializer_list<std::uint32_t> tokens)
{
    const auto* node = &root;
    std::size_t offset = 0;
    for (auto t : tokens)
    {
        // The first child starts behind the node's record and entries, and each sibling passed
        // over adds its subtree. Under a root with 2 entries, the child after a leaf with 1 entry
        // lies at 24 + 16 = 40.
        auto childOffset = offset + recordSize * (1 + node->entries.size());
        const Node* found = nullptr;
        for (const auto& c : node->children)
        {
            if (c.token == t)
            {
                found = &c;
                break;
            }
            childOffset += subtreeSize (c, packedMaxEntries);
        }
        if (found == nullptr)
            throw std::invalid_argument ("no node on that token path");
        node = found;
        offset = childOffset;
    }
    return toDistance (offset);
}

Bytes writeVersion1 (const Node& root, std::uint32_t reserved)
{
    return modelHeader (1, reserved).append (writePackedBody (root)).bytes;
}

Bytes writeStyleSection (const std::vector<Style>& styles)
{
    ByteWriter out;
    out.u32 (static_cast<std::uint32_t> (styles.size()));
    for (const auto& s : styles)
    {
        // Both counts come before the data, so a reader knows where the keys end and where the
        // next style begins.
        out.text (s.name, styleNameSize)
            .u32 (static_cast<std::uint32_t> (s.keys.size()))
            .u32 (static_cast<std::uint32_t> (s.entries.size()));
        for (const auto& k : s.keys)
        {
            // Start and count share one word, 26 bits and 6 bits: start 5 and count 3 give 5 + 3 *
            // 2^26 = 201326597.
            if (k.firstEntry >= (1u << 26) || k.count >= 64)
                throw std::invalid_argument ("a style key does not fit its packed word");
            out.u32 (k.nodeOffset).u32 (k.firstEntry | (k.count << 26));
        }
        for (const auto& e : s.entries)
            out.entry (e.weight, e.token);
    }
    return std::move (out.bytes);
}

Bytes writeVersion2 (const Bytes& body, const Bytes& styleSection, std::uint32_t reserved)
{
    // The body's size stands in front of it so that the style section can be found: it begins at
    // byte 16 plus that size.
    return modelHeader (2, reserved).u32 (toDistance (body.size())).append (body).append (styleSection).bytes;
}

Bytes writeVersion2 (const Node& root, const std::vector<Style>& styles, std::uint32_t reserved)
{
    return writeVersion2 (writePackedBody (root), writeStyleSection (styles), reserved);
}

Bytes writeRaw (const Node& root)
{
    ByteWriter out;
    writeRawNode (out, root, true);
    return std::move (out.bytes);
}

Bytes writeKit (const Node& root, std::uint8_t flags, std::uint32_t version)
{
    ByteWriter out;
    // The three zeros fill the header to 12 bytes, the same length as a version 1 model header.
    out.text ("DGT2", 4).u32 (version).u8 (flags).u8 (0).u8 (0).u8 (0).append (writePackedBody (root));
    return std::move (out.bytes);
}

bool writeFile (const std::string& path, const Bytes& bytes)
{
    // Without binary mode, Windows would write each byte of value 10 as two bytes.
    std::ofstream file (path, std::ios::binary | std::ios::trunc);
    file.write (reinterpret_cast<const char*> (bytes.data()), static_cast<std::streamsize> (bytes.size()));
    // A failed open leaves the stream in a failed state that write does not clear, so this test
    // covers opening as well.
    return static_cast<bool> (file);
}

//==============================================================================
ByteWriter& ByteWriter::u8 (std::uint8_t value)
{
    bytes.push_back (value);
    return *this;
}

ByteWriter& ByteWriter::u16 (std::uint16_t value)
{
    // Low byte first, on any machine: 0x1234 is written as 0x34, 0x12. The wider fields build on
    // this.
    return u8 (static_cast<std::uint8_t> (value)).u8 (static_cast<std::uint8_t> (value >> 8));
}

ByteWriter& ByteWriter::u32 (std::uint32_t value)
{
    return u16 (static_cast<std::uint16_t> (value)).u16 (static_cast<std::uint16_t> (value >> 16));
}

ByteWriter& ByteWriter::f32 (float value)
{
    return u32 (floatBits (value));
}

ByteWriter& ByteWriter::text (const std::string& text, std::size_t width)
{
    if (text.size() > width)
        throw std::invalid_argument ("text longer than its field");
    bytes.insert (bytes.end(), text.begin(), text.end());
    // Zeros fill the rest of the field; a text of full width has no zero behind it.
    bytes.insert (bytes.end(), width - text.size(), 0);
    return *this;
}

ByteWriter& ByteWriter::append (const Bytes& more)
{
    bytes.insert (bytes.end(), more.begin(), more.end());
    return *this;
}

ByteWriter& ByteWriter::node (std::uint32_t nextSibling, std::uint32_t token, bool hasChildren,
                              std::uint32_t entryCount)
{
    // Token 5 with children and 2 entries gives 5 + 2^25 + 2 * 2^26 = 167772165. Nothing is masked
    // here, so a token of 2^25 or more would spill into the flag and the count.
    return u32 (nextSibling).u32 (token | (hasChildren ? 1u << 25 : 0u) | (entryCount << 26));
}

ByteWriter& ByteWriter::entry (float weight, std::uint32_t token)
{
    return f32 (weight).u32 (token);
}

// Overwrites four bytes that already exist, low byte first; at() throws std::out_of_range when
// they reach past the end.
void patchU32 (Bytes& bytes, std::size_t offset, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        bytes.at (offset + i) = static_cast<std::uint8_t> (value >> (8 * i));
}

//==============================================================================
namespace
{
void fillSynthetic (Node& node, const SyntheticShape& shape, int level, std::mt19937_64& random)
{
    std::uniform_int_distribution<std::uint32_t> token (0, 4095);
    std::uniform_real_distribution<float> weight (0.0f, 1.0f);
    node.entries.reserve (static_cast<std::size_t> (shape.entriesPerNode));
    // Subtracting from 1 turns the range [0, 1) into (0, 1], which avoids weights of 0. Braces
    // evaluate from left to right, so the weight is drawn before the token and the sequence stays
    // fixed.
    for (int i = 0; i < shape.entriesPerNode; ++i)
        node.entries.push_back ({ 1.0f - weight (random), token (random) });

    // The root is level 0, so there are depth + 1 levels and the last one has no children.
    if (level == shape.depth)
        return;
    node.children.resize (static_cast<std::size_t> (shape.fanout));
    for (int i = 0; i < shape.fanout; ++i)
    {
        node.children[static_cast<std::size_t> (i)].token = static_cast<std::uint32_t> (i + 1);
        fillSynthetic (node.children[static_cast<std::size_t> (i)], shape, level + 1, random);
    }
}
} // namespace

// One generator runs through the whole tree, so changing the shape also changes the values drawn
// later. The same seed repeats a tree with the same standard library; others may turn the random
// bits into different values.
Node makeSyntheticTrie (const SyntheticShape& shape, std::uint64_t seed)
{
    std::mt19937_64 random (seed);
    Node root;
    fillSynthetic (root, shape, 0, random);
    return root;
}

// Adds up the nodes level by level without building the tree: depth 2, fanout 2 and 3 entries a
// node give 1 + 2 + 4 = 7 nodes of 32 bytes, 224 in all.
std::size_t packedSizeOf (const SyntheticShape& shape)
{
    std::size_t nodes = 0;
    std::size_t levelNodes = 1;
    for (int level = 0; level <= shape.depth; ++level)
    {
        nodes += levelNodes;
        levelNodes *= static_cast<std::size_t> (shape.fanout);
    }
    return nodes * recordSize * (1 + static_cast<std::size_t> (shape.entriesPerNode));
}
} // namespace olvanto::modelwriter
