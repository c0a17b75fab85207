#pragma once

#include "processor/candidates/ContextMatch.h"
#include "processor/candidates/TokenSlotIndex.h"
#include "processor/models/TrieNode.h"

#include <cstdint>
#include <limits>
#include <vector>

class Model;
class RecentSteps;
struct CachedParameters;
struct DrumKit;

/** The candidate list of a step: the walk of a history over a model's or a kit's trie, the mix of the
    contexts found by "continuity", and the shaping by "lock" and "repeat"; and the "norest" filter the
    samplers apply.

    It is handed what it reads (the history, the kit, the recent steps) and keeps only working storage,
    sized at construction so that no lookup allocates. Every span it answers points into that storage or
    into the trie, and stays valid until the next lookup or shaping call. Audio thread only, apart from
    the construction.
*/
class CandidateLookup
{
public:
    /** Reads "continuity", "lock", "repeat" and "norest" through parameters, whose pointers are filled before
        the first lookup and which outlive this object. */
    explicit CandidateLookup (const CachedParameters& parameters);

    /** Walks the trie from root with the newest history tokens, up to maxDepth of them, and fills matches
        (cleared first) with every node reached that carries entries, in increasing depth. Any thread. */
    static void collectContextMatches (const TrieNode* root, const std::uint32_t* history, int historyLength,
                                       int maxDepth, std::vector<ContextMatch>& matches);

    /** The candidate list of model after history (oldest first), styles chosen by index (-1 for none): the
        usable distributions of the contexts matched, deepest first, and of the step position, mixed. */
    CandidateSpan getModelCandidates (const Model& model, const std::vector<std::uint32_t>& history, int stepInBar,
                                      int firstStyle, int secondStyle);

    /** The candidate list of kit after its history, as for a model; the kit's step-position distribution
        always joins, usable or not. Empty for a kit without a trie. */
    CandidateSpan getKitCandidates (const DrumKit& kit, const std::vector<std::uint32_t>& history, int stepInBar);

    /** Blends count >= 2 contexts (deepest first) by "continuity": each context weighs (1 - continuity)
        times the one before it; the 63 heaviest tokens are kept, heaviest first, as shares. */
    CandidateSpan mixContextDistributions (const CandidateSpan* contexts, int count);

    /** Shapes a kit list by "lock": when the input hit this step of the bar before, the lanes of the input's
        voice (the snare and the toms, rim, clap and cowbell for melody input, the kick for any other) are
        weighted by 2^(5 lock). Answers the list unchanged when there is nothing to shape. */
    CandidateSpan applyLock (CandidateSpan list, int inputVoice, bool inputHitThisStepLastBar);

    /** Shapes a pitched list by "repeat": the token chosen two bars back (else one bar back), re-expressed
        against referenceNote, takes its share. step is absolute. Answers the list unchanged when there is
        nothing to repeat or no share. */
    CandidateSpan applyRepeat (CandidateSpan list, std::int64_t step, const Model& model, int referenceNote,
                               const RecentSteps& recentSteps);

    /** The candidate filter shared with the samplers ("norest"); model is null for a kit list. */
    bool acceptCandidate (const Model* model, bool fromKit, std::uint32_t token) const;

    /** Whether "norest" is on, as a switch reads it; the conversion runs again only after the parameter has
        moved, since the filter asks for every candidate. */
    bool isNorestOn() const;

    /** The contexts the last model lookup matched, in increasing depth. */
    const std::vector<ContextMatch>& lastModelMatches() const noexcept { return modelMatches; }

private:
    /** The contexts a lookup mixes at most: one per history token, and the step position. */
    static constexpr int maxContexts = 17;

    const CachedParameters& parameters;

    std::vector<ContextMatch> modelMatches;                       // audio thread only; reserved, never reallocated
    std::vector<ContextMatch> kitMatches;                         // audio thread only; reserved, never reallocated
    CandidateSpan contextDistributions[maxContexts] {};           // audio thread only
    std::vector<TrieEntry> mergeBuffer;                           // audio thread only; reserved, resized once
    TokenSlotIndex mergeIndex;                                    // audio thread only
    std::uint64_t mergeRanks[maxContexts * TrieNode::maxEntries]; // audio thread only
    TrieEntry mixedDistribution[TrieNode::maxEntries] {};         // audio thread only
    TrieEntry lockedDistribution[TrieNode::maxEntries] {};        // audio thread only
    TrieEntry repeatDistribution[TrieNode::maxEntries] {};        // audio thread only
    mutable float norestSeenValue = std::numeric_limits<float>::quiet_NaN(); // audio thread only
    mutable bool norestSeenOn = false;                                       // audio thread only
};
