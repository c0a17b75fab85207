/*
 * Checks and looks up the tables of a loaded model. parseStyles validates the style section once
 * and leaves pointers into it, which lets getDistribution search without further checks. Both the
 * style tables and the root index identify a node by its byte offset from the root, so a node
 * passed in must come from this model's own trie. indexRootChildren has to run after root is set;
 * until then findRootChild scans the siblings, and findPositionNode works through either path.
 */
#include "processor/models/Model.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace
{
constexpr size_t styleNameSize = 16;
constexpr size_t styleHeadSize = styleNameSize + 8; // name, keyCount, entryCount
constexpr size_t recordSize = 8;

juce::uint32 readWord (const juce::uint8* at) noexcept
{
    return juce::ByteOrder::littleEndianInt (at);
}
} // namespace

juce::String readStyleName (const juce::uint8* nameField)
{
    // The extra zeroed element ends the string when all 16 bytes of the field are used.
    juce::juce_wchar characters[styleNameSize + 1] {};
    for (size_t i = 0; i < styleNameSize && nameField[i] != 0; ++i)
        characters[i] = static_cast<juce::juce_wchar> (nameField[i]);
    return juce::String (juce::CharPointer_UTF32 (characters));
}

// Walks the section style by style, with cursor never passing sectionLength, so the subtractions
// below cannot wrap. Tables accepted before a failure stay in styles, so the caller must discard
// the model on false.
bool Model::parseStyles (const juce::uint8* section, size_t sectionLength, juce::uint32 bodyLength)
{
    if (sectionLength < 4)
        return false;

    // From here on section may point into the copy, and the stored table pointers then depend on
    // alignedStyleSection staying unchanged.
    if (reinterpret_cast<std::uintptr_t> (section) % alignof (StyleKey) != 0)
    {
        alignedStyleSection.replaceAll (section, sectionLength);
        section = static_cast<const juce::uint8*> (alignedStyleSection.getData());
    }

    const auto styleCount = readWord (section);
    size_t cursor = 4;
    // styleCount comes from the file, so the reservation is capped by the number of heads the
    // section could hold; a huge count cannot force a huge allocation.
    styles.reserve (std::min<size_t> (styleCount, (sectionLength - cursor) / styleHeadSize));

    for (juce::uint32 s = 0; s < styleCount; ++s)
    {
        if (sectionLength - cursor < styleHeadSize)
            return false;

        const auto* head = section + cursor;
        const auto keyCount = readWord (head + styleNameSize);
        const auto entryCount = readWord (head + styleNameSize + 4);
        const auto keysStart = cursor + styleHeadSize;
        // Summed in 64 bits, since two 32-bit counts times 8 can exceed 32 bits. With 3 keys and 5
        // entries the tables take 64 bytes.
        const auto tablesSize = recordSize * (static_cast<juce::uint64> (keyCount) + entryCount);
        if (tablesSize > sectionLength - keysStart
            || keyCount > static_cast<juce::uint32> (std::numeric_limits<int>::max()))
            return false;

        const auto* keys = reinterpret_cast<const StyleKey*> (section + keysStart);
        for (juce::uint32 k = 0; k < keyCount; ++k)
        {
            const auto& key = keys[k];
            // The node's first 8 bytes must lie inside the body: offset 24 needs a bodyLength of
            // at least 32.
            if (static_cast<juce::uint64> (key.nodeOffset) + recordSize > bodyLength)
                return false;
            // The slice must end within this style's entries: first entry 10 with count 5 needs an
            // entryCount of 15 or more.
            if (static_cast<juce::uint64> (key.getFirstEntry()) + static_cast<juce::uint64> (key.getCount())
                > entryCount)
                return false;
            // getDistribution finds keys by binary search, which needs them sorted; equal offsets
            // are refused as well, so a node has one slice per style.
            if (k > 0 && keys[k - 1].nodeOffset >= key.nodeOffset)
                return false;
        }

        styles.push_back ({ readStyleName (head), keys, static_cast<int> (keyCount),
                            reinterpret_cast<const TrieEntry*> (section + keysStart + recordSize * keyCount) });
        cursor = keysStart + static_cast<size_t> (tablesSize);
    }
    return true;
}

int Model::findStyleIndex (const juce::String& name) const
{
    for (size_t i = 0; i < styles.size(); ++i)
        if (styles[i].name == name)
            return static_cast<int> (i);
    return -1;
}

CandidateSpan Model::getDistribution (const TrieNode* node, int firstStyle, int secondStyle) const noexcept
{
    jassert (node != nullptr);
    const auto offset = static_cast<juce::uint32> (reinterpret_cast<const char*> (node)
                                                   - reinterpret_cast<const char*> (root));

    // Order matters: secondStyle is consulted only when firstStyle is unusable or does not list
    // the node.
    for (auto index : { firstStyle, secondStyle })
    {
        if (index < 0 || static_cast<size_t> (index) >= styles.size())
            continue;
        const auto& style = styles[static_cast<size_t> (index)];
        const auto* end = style.keys + style.keyCount;
        const auto* key = std::lower_bound (style.keys, end, offset,
                                            [] (const StyleKey& k, juce::uint32 o) { return k.nodeOffset < o; });
        // lower_bound may stop at the next larger offset, so equality is tested. A listed key with
        // count 0 still wins and gives an empty span.
        if (key != end && key->nodeOffset == offset)
            return { style.entries + key->getFirstEntry(), key->getCount() };
    }
    return { node->getEntries(), node->getEntryCount() };
}

const TrieNode* Model::findPositionNode (juce::int64 step) const noexcept
{
    if (isRaw || root == nullptr)
        return nullptr;
    // step & 15 is the non-negative step modulo 16, also before the timeline's start.
    const auto* node = findRootChild (firstPositionToken + static_cast<juce::uint32> (step & 15));
    return node != nullptr && node->getEntryCount() > 0 ? node : nullptr;
}

int Model::rootIndexSlot (juce::uint32 token) noexcept
{
    const auto key = token & TrieNode::tokenMask;
    if (key < indexedContextTokens)
        return static_cast<int> (key);
    // These tokens are placed after the context tokens by their distance from startToken, so
    // startToken itself gets slot 256.
    if (key >= startToken && key <= firstPositionToken + 15)
        return static_cast<int> (indexedContextTokens + (key - startToken));
    return -1;
}

void Model::indexRootChildren() noexcept
{
    // Zero marks a free slot, so the table is cleared before the first child of each token claims
    // its own.
    rootChildOffsets.fill (0);
    const auto* rootNode = getRootNode();
    if (rootNode == nullptr)
        return;
    for (auto* child = rootNode->getFirstChild(); child != nullptr; child = child->getNextSibling())
    {
        // The first child of a token is the one a scan finds.
        const int slot = rootIndexSlot (child->getToken());
        if (slot >= 0 && rootChildOffsets[(size_t) slot] == 0)
            rootChildOffsets[(size_t) slot] = static_cast<juce::uint32> (reinterpret_cast<const char*> (child)
                                                                         - reinterpret_cast<const char*> (rootNode));
    }
    // Set only once the table is filled, because findRootChild then takes a zero offset as a
    // definite miss.
    rootChildrenIndexed = true;
}

const TrieNode* Model::findRootChild (juce::uint32 token) const noexcept
{
    const auto* rootNode = getRootNode();
    if (rootNode == nullptr)
        return nullptr;
    const int slot = rootIndexSlot (token);
    // Tokens without a slot were passed over while indexing, so only a scan can tell whether the
    // root has them.
    if (! rootChildrenIndexed || slot < 0)
        return rootNode->findChild (token);
    const auto offset = rootChildOffsets[(size_t) slot];
    return offset == 0 ? nullptr
                       : reinterpret_cast<const TrieNode*> (reinterpret_cast<const char*> (rootNode) + offset);
}

juce::uint32 Model::makeContextToken (int code, juce::int64 step) const noexcept
{
    return vorn::tokens::modelToken (code, step, isRaw);
}
