// Loads arbitrary bytes as a drum-kit file and, when they load, walks every node the engine can reach from
// the kit's root: the sanitizers catch any read outside the data, and the checks below stop a walk that
// leaves the file or visits more nodes than the file can hold.
#include "processor/models/DrumKit.h"
#include "processor/models/TrieNode.h"

#include <cstddef>
#include <cstdint>

namespace
{
void require (bool condition)
{
    if (! condition)
        __builtin_trap();
}

struct KitWalk
{
    const char* begin = nullptr;
    const char* end = nullptr;
    size_t nodes = 0;
    volatile float sink = 0.0f;

    void visit (const TrieNode* node, int depth)
    {
        const auto* at = reinterpret_cast<const char*> (node);
        require (at >= begin && at + 8 * (1 + node->getEntryCount()) <= end);
        require (depth <= maxTrieDepth);
        require (++nodes <= static_cast<size_t> (end - begin) / 8);

        for (int i = 0; i < node->getEntryCount(); ++i)
            sink = sink + node->getEntries()[i].weight + static_cast<float> (node->getEntries()[i].token & 1);

        for (const auto* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling())
            visit (child, depth + 1);
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    DrumKit kit;
    if (loadDrumKitFromData (juce::MemoryBlock (data, size), kit))
    {
        require (kit.payload != nullptr);
        KitWalk walk;
        walk.begin = reinterpret_cast<const char*> (kit.payload);
        walk.end = static_cast<const char*> (kit.data.getData()) + kit.data.getSize();
        const auto* root = reinterpret_cast<const TrieNode*> (kit.payload);
        walk.visit (root, 0);
        // The lookups the engine makes from the root: step positions and a few hit tokens.
        for (juce::uint32 token : { 0x1000001u, 0x1000005u, 0x1000010u, 0x1u, 0x9u, 0x0u })
            if (const auto* child = root->findChild (token))
                require (reinterpret_cast<const char*> (child) >= walk.begin
                         && reinterpret_cast<const char*> (child) + 8 <= walk.end);
    }
    return 0;
}
