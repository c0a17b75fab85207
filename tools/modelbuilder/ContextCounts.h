#pragma once

#include "tools/modelwriter/ModelWriter.h"

#include <cstdint>
#include <map>
#include <vector>

namespace olvanto::modelbuilder
{
/** Counts what follows every context: a trie keyed, from the root, by the newest history token, then the
    next older one, down to the deepest context counted. Each node counts the tokens that followed its
    context. Root children keyed by position tokens count what followed at each step of the bar. */
class ContextCounts
{
public:
    /** One observation of token after history (oldest token first): counted for the contexts of the newest
        1..maxDepth tokens. */
    void observe (const std::vector<std::uint32_t>& history, std::uint32_t token, int maxDepth);

    /** One observation seen after several histories at once (the same step heard in different ways): each
        distinct context among them counts it once. */
    void observe (const std::vector<std::vector<std::uint32_t>>& histories, std::uint32_t token, int maxDepth);

    /** One observation of token at a step of the bar, for the position fallback. */
    void observePosition (int stepInBar, std::uint32_t token);

    /** The trie in file form: children in ascending token order (position children last), each node's at most
        63 most frequent tokens (ties by ascending token) weighted by their share of those kept. */
    modelwriter::Node toNode() const;

    /** The entries of the node reached by the context (newest token first), empty when it was never counted:
        the same selection and weights as toNode. */
    std::vector<modelwriter::Entry> distributionOf (const std::vector<std::uint32_t>& contextNewestFirst) const;

    /** For every counted node of this trie that main also has: its byte offset in the packed body of
        main.toNode() and this trie's distribution there, in ascending offset order. */
    struct Keyed
    {
        std::uint32_t nodeOffset;
        std::vector<modelwriter::Entry> entries;
    };
    std::vector<Keyed> keyedAgainst (const ContextCounts& main) const;

    /** Nodes below the root. */
    std::size_t nodeCount() const;

private:
    struct CountNode
    {
        std::map<std::uint32_t, CountNode> children;
        std::map<std::uint32_t, std::uint64_t> counts;
        std::uint64_t stamp = 0;
    };

    static std::vector<modelwriter::Entry> entriesOf (const CountNode& node);
    static modelwriter::Node toNode (const CountNode& node, std::uint32_t token);
    static std::size_t packedSize (const CountNode& node);

    CountNode root;
    std::uint64_t observations = 0;
};
} // namespace olvanto::modelbuilder
