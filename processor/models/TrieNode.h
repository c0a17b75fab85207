#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <limits>
#include <type_traits>

#if ! JUCE_LITTLE_ENDIAN
#error "Model and kit tries are read in place as little-endian words"
#endif

/** A continuation in a trie node or a style table: its weight and its token. Read in place from model and
    drum-kit data; candidate lists use the same record. */
struct TrieEntry
{
    float weight;
    juce::uint32 token;
};

/** A packed trie node as it lies in model and drum-kit data: 8 bytes, followed directly by its entries and,
    when it has children, by its first child; further children are reached through the sibling distance.

    Only ever used through pointers into a body that isValidTrieBody accepted, so every node and entry these
    accessors reach lies inside that body. The root's sibling distance means nothing and is never followed.
    Any thread that may read the data holding the trie.
*/
struct TrieNode
{
    juce::uint32 nextSibling; ///< bytes from this node to its next sibling; 0 for the last child
    juce::uint32 info;        ///< token (bits 0-24) | hasChildren (bit 25) | entryCount (bits 26-31)

    static constexpr juce::uint32 tokenMask = 0x1ffffff;
    static constexpr juce::uint32 hasChildrenBit = 1u << 25;
    static constexpr int entryCountShift = 26;
    /** The most entries a node (and so a candidate list) holds. */
    static constexpr int maxEntries = 63;

    /** The node's token: the low 25 bits, which is all a lookup compares. */
    juce::uint32 getToken() const noexcept { return info & tokenMask; }
    bool hasChildren() const noexcept { return (info & hasChildrenBit) != 0; }
    int getEntryCount() const noexcept { return static_cast<int> (info >> entryCountShift); }

    /** The node's distribution: getEntryCount() entries. */
    const TrieEntry* getEntries() const noexcept { return reinterpret_cast<const TrieEntry*> (this + 1); }

    /** The first child, right after the entries; null when the node has none. */
    const TrieNode* getFirstChild() const noexcept
    {
        return hasChildren() ? reinterpret_cast<const TrieNode*> (getEntries() + getEntryCount()) : nullptr;
    }

    /** The next child of this node's parent; null for the last one. Never call it on the root. */
    const TrieNode* getNextSibling() const noexcept
    {
        return nextSibling == 0
                   ? nullptr
                   : reinterpret_cast<const TrieNode*> (reinterpret_cast<const char*> (this) + nextSibling);
    }

    /** The first child whose token equals the low 25 bits of token; null when there is none. */
    const TrieNode* findChild (juce::uint32 token) const noexcept;
};

/** A read-only view of at most TrieNode::maxEntries continuations: into model or kit data, or into one of
    the processor's candidate buffers. Empty is {nullptr, 0}. */
struct CandidateSpan
{
    const TrieEntry* entries = nullptr;
    int count = 0;
};

static_assert (sizeof (TrieEntry) == 8 && sizeof (TrieNode) == 8, "records are read in place");
static_assert (std::is_standard_layout_v<TrieNode> && std::is_trivially_copyable_v<TrieNode>);
static_assert (std::numeric_limits<float>::is_iec559, "weights are stored as IEEE singles");

/** Deepest nesting of children below the root that a trie may have. The engine's lookups go 16 levels
    deep; anything far beyond that is not a trie this system made use of, and bounding it keeps the check
    below free of allocation and recursion. */
static constexpr int maxTrieDepth = 64;

/** Checks, once, that a packed trie body can be walked without leaving it.

    body must be 4-byte aligned. Starting from the root at offset 0, every node reachable through first
    children and sibling distances must lie with its entries inside the body; a node whose children are
    flagged must have one; sibling distances must be multiples of 8, must not point back into the node's own
    record, and must keep each subtree inside the span of its parent. Subtrees therefore nest and never
    overlap, so a walk visits each byte at most once and always ends; children may nest at most maxTrieDepth
    levels. Bytes no walk reaches are not looked at. Any thread.
*/
bool isValidTrieBody (const void* body, std::size_t length) noexcept;

/** isValidTrieBody in steps, for a body that arrives piece by piece from the front, such as a file being
    read: each step walks on through the bytes that have arrived, so the check can follow the read while
    those bytes are still in the cache. Once the whole body has arrived the verdict is isValidTrieBody's.
    Any thread; one check belongs to one thread at a time.
*/
class TrieBodyCheck
{
public:
    /** A check of the length bytes at body, of which none have arrived yet. */
    TrieBodyCheck (const void* body, std::size_t length) noexcept;

    /** Walks on through the first arrived bytes of the body (arrived never shrinks). False once the body is
        known to be unsafe; true while it may still pass, and once it has passed. */
    bool walkUpTo (std::size_t arrived) noexcept;

    /** The whole walk has been made and stayed inside the body. */
    bool isComplete() const noexcept { return verdict == Verdict::valid; }

private:
    bool fail() noexcept;

    enum class Verdict
    {
        walking,
        valid,
        invalid
    };

    struct PendingChain
    {
        std::size_t nextNode;
        std::size_t regionEnd;
    };

    const char* bytes;
    PendingChain stack[maxTrieDepth];
    int depth = 0;
    std::size_t node = 0;
    std::size_t regionEnd;
    bool isRoot = true;
    Verdict verdict = Verdict::walking;
};
