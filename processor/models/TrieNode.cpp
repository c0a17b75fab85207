#include "processor/models/TrieNode.h"

#include <cstdint>
#include <cstring>

const TrieNode* TrieNode::findChild (juce::uint32 token) const noexcept
{
    const auto wanted = token & tokenMask;
    for (auto* child = getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (child->getToken() == wanted)
            return child;
    return nullptr;
}

namespace
{
constexpr std::size_t recordSize = 8;
constexpr std::size_t prefetchDistance = 2048;

juce::uint32 readWord (const char* at) noexcept
{
    juce::uint32 value;
    std::memcpy (&value, at, sizeof (value));
    return value;
}
} // namespace

TrieBodyCheck::TrieBodyCheck (const void* body, std::size_t length) noexcept
    : bytes (static_cast<const char*> (body)), regionEnd (length)
{
    if (body == nullptr || length < recordSize || reinterpret_cast<std::uintptr_t> (body) % alignof (TrieNode) != 0)
        verdict = Verdict::invalid;
}

bool TrieBodyCheck::walkUpTo (std::size_t arrived) noexcept
{
    /* Depth-first walk without recursion. Each level on the stack remembers where the chain of siblings it
       interrupted goes on (0: nowhere) and the end of the region that chain must stay inside. The region of a
       node is [node, next sibling) or, for a last child, the rest of its parent's region; its children must
       lie in that region after its entries. Offset 0 is the root and never a sibling, so 0 marks "none".
       Every step moves forward through the body, so the walk can wait for bytes that have not arrived. */
    while (verdict == Verdict::walking)
    {
        if (node > regionEnd || regionEnd - node < recordSize)
            return fail();
        if (arrived < recordSize || node > arrived - recordSize)
            return true;

        // Each step waits on the node it reads: ask for the bytes a little ahead before they are needed. A
        // hint only; it never faults.
        __builtin_prefetch (bytes + node + prefetchDistance);
        __builtin_prefetch (bytes + node + prefetchDistance + 64);

        const auto sibling = readWord (bytes + node);
        const auto info = readWord (bytes + node + 4);
        const auto recordEnd = node + recordSize * (1 + (info >> TrieNode::entryCountShift));
        if (recordEnd > regionEnd)
            return fail();

        std::size_t nextNode = 0;
        std::size_t nodeEnd = regionEnd;
        if (! isRoot && sibling != 0)
        {
            if (sibling % recordSize != 0 || sibling < recordEnd - node || sibling > regionEnd - node)
                return fail();
            nextNode = node + sibling;
            nodeEnd = nextNode;
        }
        isRoot = false;

        if ((info & TrieNode::hasChildrenBit) != 0)
        {
            if (depth == maxTrieDepth)
                return fail();
            stack[depth++] = { nextNode, regionEnd };
            node = recordEnd;
            regionEnd = nodeEnd;
            continue;
        }

        while (nextNode == 0)
        {
            if (depth == 0)
            {
                verdict = Verdict::valid;
                return true;
            }
            --depth;
            nextNode = stack[depth].nextNode;
            regionEnd = stack[depth].regionEnd;
        }
        node = nextNode;
    }
    return verdict == Verdict::valid;
}

bool TrieBodyCheck::fail() noexcept
{
    verdict = Verdict::invalid;
    return false;
}

bool isValidTrieBody (const void* body, std::size_t length) noexcept
{
    TrieBodyCheck check (body, length);
    return check.walkUpTo (length) && check.isComplete();
}
