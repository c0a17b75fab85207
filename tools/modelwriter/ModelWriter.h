#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

/** Writes model and drum-kit files for tests, benchmarks, fuzz seeds and tools.

    An in-memory context trie (Node) is laid out depth first as a packed body and wrapped in the
    header of a version-1 or version-2 model file (with style tables), a drum-kit file, or written in
    the headerless raw form. The writer shares no code with the product's reader, so a test that loads
    what it wrote checks the reader against a second reading of the format. ByteWriter makes files by
    hand, including broken ones. Everything throws std::invalid_argument for input a format cannot
    hold (too many entries, a token too wide, a style name longer than 16 bytes).
*/
namespace olvanto::modelwriter
{
using Bytes = std::vector<std::uint8_t>;

/** A continuation: weight and token, as in a trie node or a style table. */
struct Entry
{
    float weight = 0.0f;
    std::uint32_t token = 0;
};

/** A node of an in-memory context trie: its token, its distribution and its children in file order. */
struct Node
{
    std::uint32_t token = 0;
    std::vector<Entry> entries;
    std::vector<Node> children;

    /** The first child keyed by childToken; appended when there is none. */
    Node& child (std::uint32_t childToken);
    /** Follows the tokens from this node (newest context token first), creating missing children. */
    Node& path (std::initializer_list<std::uint32_t> tokens);
    /** Appends an entry; returns this node for chaining. */
    Node& add (std::uint32_t entryToken, float weight);
};

/** One style table as it is written: keys exactly in the given order (sorted or not), then entries. */
struct Style
{
    std::string name; ///< up to 16 bytes, written NUL-padded; bytes above 127 are ISO 8859-1
    struct Key
    {
        std::uint32_t nodeOffset = 0;
        std::uint32_t firstEntry = 0;
        std::uint32_t count = 0;
    };
    std::vector<Key> keys;
    std::vector<Entry> entries;

    /** Appends a key for the node at nodeOffset (see packedNodeOffset) with its own distribution. */
    Style& addNode (std::uint32_t nodeOffset, const std::vector<Entry>& distribution);
};

//==============================================================================
/** The packed body: 8-byte nodes (sibling distance, token | hasChildren << 25 | count << 26), each followed by
    its entries and then its children. At most 63 entries a node, tokens of at most 25 bits. */
Bytes writePackedBody (const Node& root);

/** Byte offset, from the start of the packed body, of the node reached from the root through the children
    keyed by tokens (in order); throws when there is no such node. */
std::uint32_t packedNodeOffset (const Node& root, std::initializer_list<std::uint32_t> tokens);

/** A version-1 model file: "VNOL", version 1, the reserved word, the packed body. */
Bytes writeVersion1 (const Node& root, std::uint32_t reserved = 0);

/** The style section of a version-2 file: the style count and each style's head, keys and entries. */
Bytes writeStyleSection (const std::vector<Style>& styles);

/** A version-2 model file: "VNOL", version 2, the reserved word, the body length, the body, the styles. */
Bytes writeVersion2 (const Node& root, const std::vector<Style>& styles, std::uint32_t reserved = 0);

/** A version-2 file around any body and style section bytes, for files a trie cannot describe. */
Bytes writeVersion2 (const Bytes& body, const Bytes& styleSection, std::uint32_t reserved = 0);

/** The headerless raw form: 8-byte nodes (sibling distance, token byte, hasChildren byte, entry count byte),
    entries of weight bits and a 16-bit token. At most 255 entries a node, node tokens up to 255. */
Bytes writeRaw (const Node& root);

/** A drum-kit file: "DGT2", version, the flags byte (bit 0 = folds velocity), three zero bytes, the body. */
Bytes writeKit (const Node& root, std::uint8_t flags, std::uint32_t version = 4);

/** Writes bytes to a file, replacing it; false when it cannot be written. */
bool writeFile (const std::string& path, const Bytes& bytes);

//==============================================================================
/** Appends little-endian fields, for hand-made and deliberately broken files. */
class ByteWriter
{
public:
    ByteWriter& u8 (std::uint8_t value);
    ByteWriter& u16 (std::uint16_t value);
    ByteWriter& u32 (std::uint32_t value);
    ByteWriter& f32 (float value);
    /** The characters of text, then NUL bytes up to width (text longer than width is an error). */
    ByteWriter& text (const std::string& text, std::size_t width);
    ByteWriter& append (const Bytes& more);
    /** A packed node head: sibling distance and token | hasChildren << 25 | entryCount << 26. */
    ByteWriter& node (std::uint32_t nextSibling, std::uint32_t token, bool hasChildren, std::uint32_t entryCount);
    ByteWriter& entry (float weight, std::uint32_t token);

    Bytes bytes;
};

/** Overwrites the little-endian 32-bit word at offset. */
void patchU32 (Bytes& bytes, std::size_t offset, std::uint32_t value);

//==============================================================================
/** Shape of a synthetic trie: every node down to depth has fanout children and entriesPerNode entries. */
struct SyntheticShape
{
    int depth = 3;
    int fanout = 4;
    int entriesPerNode = 8;
};

/** A deterministic trie of the given shape: child i of a node has token i + 1 (fits the raw form), entries
    have tokens below 4096 and weights in (0, 1]. */
Node makeSyntheticTrie (const SyntheticShape& shape, std::uint64_t seed);

/** Bytes of the packed body of a trie of this shape, to pick a shape for a wanted file size. */
std::size_t packedSizeOf (const SyntheticShape& shape);
} // namespace olvanto::modelwriter
