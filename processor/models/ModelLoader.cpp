#include "processor/models/ModelLoader.h"

#include "platform/files/RegularFileInputStream.h"
#include "processor/models/ModelFileLimit.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace
{
constexpr size_t recordSize = 8;
constexpr size_t version1HeaderSize = 12;
constexpr size_t version2HeaderSize = 16;
constexpr size_t smallestVersion1File = version1HeaderSize + recordSize;
constexpr size_t smallestVersion2File = version2HeaderSize + recordSize;
constexpr size_t smallestFile = 8;

juce::uint32 wordAt (const juce::MemoryBlock& block, size_t offset) noexcept
{
    return juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + offset);
}

/** Where the trie body of a version-1 or version-2 file lies; false for any other file, or a header whose
    body cannot fit. header holds the first min (size, 16) bytes of a file of size bytes. */
bool findPackedBody (const juce::uint8* header, size_t size, size_t& start, size_t& length) noexcept
{
    if (size < version1HeaderSize || std::memcmp (header, "VNOL", 4) != 0)
        return false;

    const auto version = juce::ByteOrder::littleEndianInt (header + 4);
    if (version == 1 && size >= smallestVersion1File)
    {
        start = version1HeaderSize;
        length = size - version1HeaderSize;
        return true;
    }
    if (version == 2 && size >= smallestVersion2File)
    {
        const auto bodyLength = juce::ByteOrder::littleEndianInt (header + 12);
        if (bodyLength < recordSize || version2HeaderSize + bodyLength > size)
            return false;
        start = version2HeaderSize;
        length = bodyLength;
        return true;
    }
    return false;
}

/** Reads a whole file with one allocation of its exact size and one pass over it, without going through an
    intermediate buffer. For versions 1 and 2 the trie check walks each piece right after it is read, while
    it is still in the cache; bodyChecked then tells that the body passed. A body found unsafe stops the
    read. Only a regular file of at most maxModelFileBytes is read, and never more than its size. */
bool readWholeFile (const juce::File& file, juce::MemoryBlock& block, bool& bodyChecked)
{
    bodyChecked = false;
    RegularFileInputStream in (file, maxModelFileBytes);
    if (! in.openedOk())
        return false;
    const auto size = in.getTotalLength();

    block.setSize (static_cast<size_t> (size), false);
    auto* destination = static_cast<char*> (block.getData());
    const auto* bytes = reinterpret_cast<const juce::uint8*> (destination);

    // Small enough pieces that the check finds them still in the cache.
    constexpr juce::int64 pieceSize = 256 * 1024;
    std::optional<TrieBodyCheck> check;
    size_t bodyStart = 0;
    for (juce::int64 done = 0; done < size;)
    {
        const auto got = in.read (destination + done, static_cast<int> (std::min (size - done, pieceSize)));
        if (got <= 0)
            return false;
        done += got;

        size_t bodyLength = 0;
        if (! check.has_value() && done >= std::min<juce::int64> (size, version2HeaderSize)
            && findPackedBody (bytes, static_cast<size_t> (size), bodyStart, bodyLength))
            check.emplace (bytes + bodyStart, bodyLength);
        if (check.has_value() && static_cast<size_t> (done) > bodyStart
            && ! check->walkUpTo (static_cast<size_t> (done) - bodyStart))
            return false;
    }
    bodyChecked = check.has_value() && check->isComplete();
    return true;
}

std::unique_ptr<Model> loadPacked (std::unique_ptr<Model> model, juce::MemoryBlock& file, bool bodyChecked)
{
    const auto size = file.getSize();
    size_t bodyStart = 0;
    size_t bodyLength = 0;
    if (! findPackedBody (static_cast<const juce::uint8*> (file.getData()), size, bodyStart, bodyLength))
        return nullptr;

    model->data.swapWith (file);
    const auto* bytes = static_cast<const juce::uint8*> (model->data.getData());
    if (! bodyChecked && ! isValidTrieBody (bytes + bodyStart, bodyLength))
        return nullptr;
    model->root = reinterpret_cast<const juce::uint32*> (bytes + bodyStart);
    model->indexRootChildren();

    if (wordAt (model->data, 4) == 2)
    {
        const auto sectionStart = bodyStart + bodyLength;
        if (! model->parseStyles (bytes + sectionStart, size - sectionStart, static_cast<juce::uint32> (bodyLength)))
            return nullptr;
        model->fourStyleIndex = model->findStyleIndex (Model::fourStyleName);
        model->acidStyleIndex = model->findStyleIndex (Model::acidStyleName);
    }
    return model;
}

/** The checks and set-up on a whole file in memory; bodyChecked: the trie body has already passed. */
std::unique_ptr<Model> loadFromBytes (const ModelInfo& entry, juce::MemoryBlock& file, bool bodyChecked)
{
    if (file.getSize() < smallestFile)
        return nullptr;

    auto model = std::make_unique<Model>();
    model->info = entry;

    if (std::memcmp (file.getData(), "VNOL", 4) == 0)
        return loadPacked (std::move (model), file, bodyChecked);

    if (wordAt (file, 0) == 0)
    {
        if (! convertRawModelBody (file, model->data))
            return nullptr;
        // The conversion checks only that the nodes tile the body and that siblings land on nodes; this
        // also rejects the few raw bodies that pass it yet cannot be walked safely (a last node that claims
        // children, a sibling that points into its own subtree).
        if (! isValidTrieBody (model->data.getData(), model->data.getSize()))
            return nullptr;
        model->root = static_cast<const juce::uint32*> (model->data.getData());
        model->indexRootChildren();
        model->isRaw = true;
        return model;
    }

    return nullptr;
}
} // namespace

std::unique_ptr<Model> loadModel (const ModelInfo& entry)
{
    // A file that the memory cannot hold (or the raw form's conversion tables) fails like any bad file,
    // instead of ending the host.
    try
    {
        juce::MemoryBlock file;
        bool bodyChecked = false;
        if (! readWholeFile (juce::File (entry.file), file, bodyChecked))
            return nullptr;
        return loadFromBytes (entry, file, bodyChecked);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

std::unique_ptr<Model> loadModelFromData (const ModelInfo& entry, juce::MemoryBlock&& fileData)
{
    try
    {
        juce::MemoryBlock file (std::move (fileData));
        return loadFromBytes (entry, file, false);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

bool convertRawModelBody (const juce::MemoryBlock& raw, juce::MemoryBlock& packed)
{
    constexpr size_t maxPackedEntries = TrieNode::maxEntries;
    const auto* bytes = static_cast<const juce::uint8*> (raw.getData());
    const auto n = raw.getSize();

    // Pass 1: where each node starts in the raw body and where it will start in the packed one.
    std::vector<size_t> rawOffsets;
    std::vector<size_t> packedOffsets;
    size_t offset = 0;
    size_t packedSize = 0;
    while (offset < n)
    {
        if (n - offset < recordSize)
            return false;
        const size_t entryCount = bytes[offset + 6];
        rawOffsets.push_back (offset);
        packedOffsets.push_back (packedSize);
        offset += recordSize * (1 + entryCount);
        packedSize += recordSize * (1 + std::min (entryCount, maxPackedEntries));
        if (offset > n)
            return false;
    }

    // Pass 2: every node at its packed place, siblings re-measured, entries beyond the 63rd dropped.
    packed.setSize (packedSize, true);
    auto* out = static_cast<juce::uint8*> (packed.getData());
    for (size_t i = 0; i < rawOffsets.size(); ++i)
    {
        const auto* node = bytes + rawOffsets[i];
        auto* target = out + packedOffsets[i];

        const auto rawSibling = juce::ByteOrder::littleEndianInt (node);
        juce::uint32 packedSibling = 0;
        if (rawSibling != 0)
        {
            const auto siblingOffset = rawOffsets[i] + rawSibling;
            const auto found = std::lower_bound (rawOffsets.begin(), rawOffsets.end(), siblingOffset);
            if (found == rawOffsets.end() || *found != siblingOffset)
                return false;
            const auto siblingIndex = static_cast<size_t> (found - rawOffsets.begin());
            packedSibling = static_cast<juce::uint32> (packedOffsets[siblingIndex] - packedOffsets[i]);
        }

        const size_t entryCount = std::min (static_cast<size_t> (node[6]), maxPackedEntries);
        const auto info = (node[5] != 0 ? TrieNode::hasChildrenBit : 0u)
                          | (static_cast<juce::uint32> (entryCount) << TrieNode::entryCountShift) | node[4];
        std::memcpy (target, &packedSibling, 4);
        std::memcpy (target + 4, &info, 4);

        for (size_t e = 0; e < entryCount; ++e)
        {
            const auto* rawEntry = node + recordSize * (1 + e);
            auto* packedEntry = target + recordSize * (1 + e);
            const juce::uint32 token = juce::ByteOrder::littleEndianShort (rawEntry + 4);
            std::memcpy (packedEntry, rawEntry, 4); // the weight's bits, unchanged
            std::memcpy (packedEntry + 4, &token, 4);
        }
    }
    return true;
}
