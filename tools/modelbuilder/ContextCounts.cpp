/*
 * Counts tokens in a trie and turns the counts into weighted entries, file nodes or byte offsets.
 * The observe methods fill the trie, and the rest only read it. Exported nodes, looked-up
 * distributions and style keys all get their entries from entriesOf, so they agree on selection
 * and weights. The offsets hold only while the size calculation follows the same entry limit and
 * child order as the exported tree.
 */
#include "tools/modelbuilder/ContextCounts.h"

#include "processor/tokens/StepTokens.h"

#include <algorithm>
#include <stdexcept>

namespace olvanto::modelbuilder
{
namespace
{
// Shared by the selection of entries and both size calculations; a limit changed in only one of
// them would shift the offsets.
constexpr std::size_t maxEntries = 63;
constexpr std::size_t recordSize = 8;
} // namespace

void ContextCounts::observe (const std::vector<std::uint32_t>& history, std::uint32_t token, int maxDepth)
{
    observe (std::vector<std::vector<std::uint32_t>> { history }, token, maxDepth);
}

void ContextCounts::observe (const std::vector<std::vector<std::uint32_t>>& histories, std::uint32_t token,
                             int maxDepth)
{
    // Stamps start at 1, so a new node's 0 never matches. For histories {5, 7} and {6, 7}, the
    // context 7 counts the token once, and its children 5 and 6 once each.
    const auto stamp = ++observations;
    for (const auto& history : histories)
    {
        auto* node = &root;
        // An empty history or a depth of zero counts nothing, and the root itself never receives
        // counts here.
        const int depth = std::min (maxDepth, static_cast<int> (history.size()));
        for (int d = 1; d <= depth; ++d)
        {
            node = &node->children[history[history.size() - (size_t) d]];
            // Goes on rather than stopping, because a deeper node may still be new when this one
            // was already counted through another history.
            if (node->stamp == stamp)
                continue;
            node->stamp = stamp;
            ++node->counts[token];
        }
    }
}

void ContextCounts::observePosition (int stepInBar, std::uint32_t token)
{
    ++root.children[vorn::tokens::positionToken (stepInBar)].counts[token];
}

std::vector<modelwriter::Entry> ContextCounts::entriesOf (const CountNode& node)
{
    std::vector<std::pair<std::uint64_t, std::uint32_t>> ranked;
    ranked.reserve (node.counts.size());
    for (const auto& [token, count] : node.counts)
        ranked.emplace_back (count, token);
    std::stable_sort (ranked.begin(), ranked.end(),
                      [] (const auto& a, const auto& b) { return a.first > b.first; }); // tokens stay ascending
    if (ranked.size() > maxEntries)
        ranked.resize (maxEntries);

    // Sums only the entries kept, so the weights add up to about 1. Counts of 2, 6 and 2 for
    // tokens 3, 5 and 9 give 5 at 0.6, then 3 and 9 at 0.2. Without counts the loop below never
    // divides.
    std::uint64_t kept = 0;
    for (const auto& r : ranked)
        kept += r.first;
    std::vector<modelwriter::Entry> entries;
    entries.reserve (ranked.size());
    for (const auto& r : ranked)
        entries.push_back (
            { static_cast<float> (static_cast<double> (r.first) / static_cast<double> (kept)), r.second });
    return entries;
}

modelwriter::Node ContextCounts::toNode (const CountNode& node, std::uint32_t token)
{
    modelwriter::Node out;
    out.token = token;
    out.entries = entriesOf (node);
    out.children.reserve (node.children.size());
    for (const auto& [childToken, child] : node.children)
        out.children.push_back (toNode (child, childToken));
    return out;
}

modelwriter::Node ContextCounts::toNode() const
{
    return toNode (root, 0);
}

std::vector<modelwriter::Entry> ContextCounts::distributionOf (const std::vector<std::uint32_t>& context) const
{
    const auto* node = &root;
    for (auto token : context)
    {
        const auto found = node->children.find (token);
        if (found == node->children.end())
            return {};
        node = &found->second;
    }
    return entriesOf (*node);
}

// Bytes of a node with its whole subtree: one record for itself and one per kept entry. Two counts
// and a childless child with 70 give 24 + 512 = 536.
std::size_t ContextCounts::packedSize (const CountNode& node)
{
    auto size = recordSize * (1 + std::min (node.counts.size(), maxEntries));
    for (const auto& c : node.children)
        size += packedSize (c.second);
    return size;
}

std::vector<ContextCounts::Keyed> ContextCounts::keyedAgainst (const ContextCounts& main) const
{
    std::vector<Keyed> keyed;
    // Walks both tries together in the packed body's depth-first order, so offsets come out ascending.
    struct Walk
    {
        std::vector<Keyed>& keyed;

        void visit (const CountNode& mine, const CountNode& theirs, std::size_t offset)
        {
            if (! mine.counts.empty())
            {
                if (offset > 0xffffffffu)
                    throw std::invalid_argument ("a style key lies beyond a 32-bit offset");
                keyed.push_back ({ static_cast<std::uint32_t> (offset), entriesOf (mine) });
            }
            // Offsets follow main's sizes, not this trie's. If main's root has no counts, its
            // first child lies at 8; if that takes 24 bytes, the next lies at 32.
            auto childOffset = offset + recordSize * (1 + std::min (theirs.counts.size(), maxEntries));
            for (const auto& [token, child] : theirs.children)
            {
                const auto found = mine.children.find (token);
                if (found != mine.children.end())
                    visit (found->second, child, childOffset);
                // Advances past children this trie lacks as well, since they still take up room in
                // main's body.
                childOffset += packedSize (child);
            }
        }
    };
    Walk { keyed }.visit (root, main.root, 0);
    return keyed;
}

std::size_t ContextCounts::nodeCount() const
{
    struct Count
    {
        static std::size_t of (const CountNode& node)
        {
            std::size_t n = node.children.size();
            for (const auto& c : node.children)
                n += of (c.second);
            return n;
        }
    };
    return Count::of (root);
}
} // namespace olvanto::modelbuilder
