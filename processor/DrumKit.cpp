#include "processor/DrumKit.h"

#include "processor/TrieNode.h"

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
    return true;
}

bool loadDrumKit (const juce::File& file, DrumKit& kit)
{
    juce::MemoryBlock fileData;
    if (! file.loadFileAsData (fileData))
        return false;
    return loadDrumKitFromData (std::move (fileData), kit);
}
