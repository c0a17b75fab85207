#pragma once

#include "processor/models/Model.h"
#include "tools/modelwriter/ModelWriter.h"

#include <functional>

namespace olvanto::test
{
/** The position token of a step of the bar. */
constexpr std::uint32_t positionToken (int stepInBar)
{
    return Model::firstPositionToken + static_cast<std::uint32_t> (stepInBar);
}

/** Root with its own distribution, context children 5 and 9, grandchild 5-7, and position children for
    steps 3 (with entries) and 4 (without). */
inline modelwriter::Node makeSampleTrie()
{
    modelwriter::Node root;
    root.add (0x101, 0.5f);
    root.path ({ 5 }).add (0x102, 0.25f).add (0x203, 0.75f);
    root.path ({ 5, 7 }).add (0x104, 1.0f);
    root.path ({ 9 }).add (0x105, 0.5f);
    root.path ({ positionToken (3) }).add (0x106, 1.0f);
    root.path ({ positionToken (4) });
    return root;
}

/** A trie the raw form can hold: 8-bit node tokens, 16-bit entry tokens. */
inline modelwriter::Node makeRawCompatibleTrie()
{
    modelwriter::Node root;
    root.add (0x0101, 0.5f);
    root.path ({ 5 }).add (0x0102, 0.25f).add (0xffff, 0.75f);
    root.path ({ 5, 7 }).add (0x0104, 1.0f);
    root.path ({ 5, 8 });
    root.path ({ 255 }).add (0x0105, 0.5f);
    return root;
}

/** The bytes a hand-made writing leaves, for bodies built field by field. */
inline modelwriter::Bytes handMadeBody (const std::function<void (modelwriter::ByteWriter&)>& write)
{
    modelwriter::ByteWriter w;
    write (w);
    return w.bytes;
}

/** A chain of nested children: the root and then levels nodes, each the only child of the one before. */
inline modelwriter::Bytes nestedChain (int levels)
{
    modelwriter::ByteWriter w;
    for (int level = 0; level <= levels; ++level)
        w.node (0, static_cast<std::uint32_t> (level), level < levels, 0);
    return w.bytes;
}

/** The bytes with the little-endian word at offset replaced. */
inline modelwriter::Bytes withWord (modelwriter::Bytes bytes, std::size_t offset, std::uint32_t value)
{
    modelwriter::patchU32 (bytes, offset, value);
    return bytes;
}

/** The first size bytes. */
inline modelwriter::Bytes truncated (modelwriter::Bytes bytes, std::size_t size)
{
    bytes.resize (size);
    return bytes;
}
} // namespace olvanto::test
