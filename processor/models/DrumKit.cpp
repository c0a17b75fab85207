#include "processor/models/DrumKit.h"

#include "platform/files/RegularFileInputStream.h"
#include "processor/models/ModelFileLimit.h"
#include "processor/models/TrieNode.h"

#include <algorithm>

namespace
{
constexpr size_t kitHeaderSize = 12;
constexpr size_t smallestKitFile = kitHeaderSize + 8; // the header and one node
constexpr juce::uint32 kitVersion = 4;
} // namespace

bool loadDrumKitFromData (juce::MemoryBlock&& fileData, DrumKit& kit)
{
    if (fileData.getSize() < smallestKitFile)
        return false;

    const auto* bytes = static_cast<const juce::uint8*> (fileData.getData());
    if (std::memcmp (bytes, "DGT2", 4) != 0 || juce::ByteOrder::littleEndianInt (bytes + 4) != kitVersion)
        return false;

    // The trie is walked in place on the audio thread, so a damaged one is refused here, once.
    if (! isValidTrieBody (bytes + kitHeaderSize, fileData.getSize() - kitHeaderSize))
        return false;

    kit.foldsVelocity = (bytes[8] & 1) != 0;
    kit.data = std::move (fileData);
    kit.payload = reinterpret_cast<const juce::uint32*> (static_cast<const juce::uint8*> (kit.data.getData())
                                                         + kitHeaderSize);

    const auto* root = reinterpret_cast<const TrieNode*> (kit.payload);
    kit.rootChildren.clear();
    for (auto* child = root->getFirstChild(); child != nullptr; child = child->getNextSibling())
        kit.rootChildren.push_back (
            { child->getToken(), static_cast<juce::uint32> (reinterpret_cast<const char*> (child)
                                                            - reinterpret_cast<const char*> (root)) });
    // Sibling order within a token, so that the first child of a token stays and the later ones go.
    std::stable_sort (kit.rootChildren.begin(), kit.rootChildren.end(),
                      [] (const auto& a, const auto& b) { return a.first < b.first; });
    kit.rootChildren.erase (std::unique (kit.rootChildren.begin(), kit.rootChildren.end(),
                                         [] (const auto& a, const auto& b) { return a.first == b.first; }),
                            kit.rootChildren.end());
    return true;
}

const TrieNode* DrumKit::findRootChild (juce::uint32 token) const noexcept
{
    const auto key = token & TrieNode::tokenMask;
    const auto found = std::lower_bound (rootChildren.begin(), rootChildren.end(), key,
                                         [] (const auto& child, juce::uint32 k) { return child.first < k; });
    if (found == rootChildren.end() || found->first != key)
        return nullptr;
    return reinterpret_cast<const TrieNode*> (reinterpret_cast<const char*> (payload) + found->second);
}

bool loadDrumKit (const juce::File& file, DrumKit& kit)
{
    // Only a regular file, read up to the size it has; one the memory cannot hold fails like any bad file.
    RegularFileInputStream in (file, maxModelFileBytes);
    if (! in.openedOk())
        return false;
    try
    {
        const auto size = in.getTotalLength();
        juce::MemoryBlock fileData (static_cast<size_t> (size));
        auto* destination = static_cast<char*> (fileData.getData());
        for (juce::int64 done = 0; done < size;)
        {
            const auto got = in.read (destination + done,
                                      static_cast<int> (juce::jmin<juce::int64> (size - done, 1 << 20)));
            if (got <= 0)
                return false;
            done += got;
        }
        return loadDrumKitFromData (std::move (fileData), kit);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}
