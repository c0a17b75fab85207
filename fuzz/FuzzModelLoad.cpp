// Loads arbitrary bytes as a model file and, when they load, reads everything the engine can reach through
// the loaded model: every node and its distributions under every style choice, the position fallbacks and
// the style tables. The sanitizers catch any read outside the data; the checks below also stop a walk that
// leaves the trie body or visits more nodes than the body can hold (which a cycle or overlap would).
#include "processor/ModelLoader.h"

#include <cstddef>
#include <cstdint>

namespace
{
void require (bool condition)
{
    if (! condition)
        __builtin_trap();
}

class ModelWalk
{
public:
    explicit ModelWalk (const Model& m) : model (m)
    {
        const auto* data = static_cast<const char*> (model.data.getData());
        bodyStart = reinterpret_cast<const char*> (model.root);
        bodyEnd = data + model.data.getSize();
        if (! model.isRaw && juce::ByteOrder::littleEndianInt (data + 4) == 2)
            bodyEnd = bodyStart + juce::ByteOrder::littleEndianInt (data + 12);
    }

    void run()
    {
        visit (model.getRootNode(), 0);

        for (juce::int64 step = -16; step < 16; ++step)
            if (const auto* node = model.findPositionNode (step))
            {
                requireInBody (node);
                read (model.getDistribution (node, model.acidStyleIndex, model.fourStyleIndex));
            }

        for (const auto& style : model.styles)
            for (int k = 0; k < style.keyCount; ++k)
                read ({ style.entries + style.keys[k].getFirstEntry(), style.keys[k].getCount() });

        for (int code = 0; code < 64; code += 21)
            sink = sink + static_cast<float> (model.makeContextToken (code, code - 30));
    }

private:
    void requireInBody (const TrieNode* node)
    {
        const auto* at = reinterpret_cast<const char*> (node);
        require (at >= bodyStart && at + 8 <= bodyEnd);
        require (at + 8 * (1 + node->getEntryCount()) <= bodyEnd);
    }

    void read (CandidateSpan span)
    {
        require (span.count >= 0 && span.count <= TrieNode::maxEntries);
        for (int i = 0; i < span.count; ++i)
            sink = sink + span.entries[i].weight + static_cast<float> (span.entries[i].token & 1);
    }

    void visit (const TrieNode* node, int depth)
    {
        requireInBody (node);
        require (depth <= maxTrieDepth);
        ++nodes;
        require (nodes <= static_cast<size_t> (bodyEnd - bodyStart) / 8);

        read ({ node->getEntries(), node->getEntryCount() });
        read (model.getDistribution (node, model.acidStyleIndex, model.fourStyleIndex));
        // Every style on its own, and one index past the end (skipped by the lookup); a few styles suffice.
        const int styleCount = static_cast<int> (model.styles.size());
        for (int s = 0; s <= styleCount && s < 8; ++s)
            read (model.getDistribution (node, s, -1));

        for (const auto* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling())
            visit (child, depth + 1);
    }

    const Model& model;
    const char* bodyStart = nullptr;
    const char* bodyEnd = nullptr;
    size_t nodes = 0;
    volatile float sink = 0.0f;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (auto model = loadModelFromData (ModelInfo {}, juce::MemoryBlock (data, size)))
        ModelWalk (*model).run();
    return 0;
}
