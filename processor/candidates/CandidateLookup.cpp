#include "processor/candidates/CandidateLookup.h"

#include "processor/candidates/Sampling.h"
#include "processor/models/DrumKit.h"
#include "processor/models/Model.h"
#include "processor/parameters/CachedParameters.h"
#include "processor/tokens/RecentSteps.h"
#include "processor/tokens/StepTokens.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace
{
constexpr int maxContextDepth = 16;
constexpr int maxEntries = TrieNode::maxEntries;
// A walk records at most one match per history token.
constexpr std::size_t contextMatchCapacity = 64;
using sampling::usableWeight;
using vorn::tokens::durationBits;

/** Heaviest first; equal weights by token, so the order never depends on the sort's internals. */
struct HeavierThan
{
    bool operator() (const TrieEntry& a, const TrieEntry& b) const noexcept
    {
        return a.weight != b.weight ? a.weight > b.weight : a.token < b.token;
    }
};

void sortHeaviestFirst (TrieEntry* entries, int count)
{
    std::sort (entries, entries + count, HeavierThan {});
}

/** The same order as sortHeaviestFirst, in time that grows with how far the entries are from it. */
void insertionSortHeaviestFirst (TrieEntry* entries, int count)
{
    const HeavierThan heavier;
    for (int i = 1; i < count; ++i)
    {
        const auto entry = entries[i];
        int j = i;
        for (; j > 0 && heavier (entry, entries[j - 1]); --j)
            entries[j] = entries[j - 1];
        entries[j] = entry;
    }
}

/** An entry as one number that orders as HeavierThan does: the weight's bits above the inverted token.
    Weights here are never negative or NaN, and the bits of such floats order as their values. */
std::uint64_t rankOf (const TrieEntry& entry) noexcept
{
    std::uint32_t weightBits;
    std::memcpy (&weightBits, &entry.weight, sizeof (weightBits));
    return (static_cast<std::uint64_t> (weightBits) << 32) | static_cast<std::uint32_t> (~entry.token);
}

TrieEntry entryOfRank (std::uint64_t rank) noexcept
{
    const auto weightBits = static_cast<std::uint32_t> (rank >> 32);
    TrieEntry entry;
    std::memcpy (&entry.weight, &weightBits, sizeof (weightBits));
    entry.token = ~static_cast<std::uint32_t> (rank);
    return entry;
}

/** Moves the min (count, 63) heaviest of count distinct entries to the front, heaviest first, and answers
    their number; ranks is working storage for count numbers. */
int keepHeaviest (TrieEntry* entries, int count, std::uint64_t* ranks)
{
    const int kept = juce::jmin (count, maxEntries);
    if (count <= kept)
    {
        for (int i = 0; i < count; ++i)
            ranks[i] = rankOf (entries[i]);
        std::sort (ranks, ranks + count, std::greater<std::uint64_t>());
    }
    else
    {
        // Any 63 entries bound the 63 heaviest from below: nothing lighter than the lightest of the first 63
        // can be among them. The mix lists the deepest context first, so few later entries pass.
        std::uint64_t lightestFirst = ~std::uint64_t { 0 };
        for (int i = 0; i < kept; ++i)
        {
            ranks[i] = rankOf (entries[i]);
            lightestFirst = std::min (lightestFirst, ranks[i]);
        }
        int contenders = kept;
        for (int i = kept; i < count; ++i)
        {
            const auto rank = rankOf (entries[i]);
            if (rank > lightestFirst)
                ranks[contenders++] = rank;
        }
        std::partial_sort (ranks, ranks + kept, ranks + contenders, std::greater<std::uint64_t>());
    }

    for (int i = 0; i < kept; ++i)
        entries[i] = entryOfRank (ranks[i]);
    return kept;
}

/** The walk of collectContextMatches into cleared matches; rootChild (token) finds a child of the root. */
template <typename RootChild>
void walkContexts (const RootChild& rootChild, const std::uint32_t* history, int historyLength, int maxDepth,
                   std::vector<ContextMatch>& matches)
{
    if (history == nullptr)
        return;
    const TrieNode* node = nullptr;
    const int depthLimit = juce::jmin (maxDepth, historyLength);
    for (int depth = 1; depth <= depthLimit; ++depth)
    {
        const auto token = history[historyLength - depth];
        node = depth == 1 ? rootChild (token) : node->findChild (token);
        if (node == nullptr)
            return;
        if (node->getEntryCount() > 0)
        {
            // The mix reads every match's entries: start fetching them while the walk goes on.
            const auto* entries = reinterpret_cast<const char*> (node->getEntries());
            for (int offset = 0; offset < node->getEntryCount() * (int) sizeof (TrieEntry); offset += 64)
                __builtin_prefetch (entries + offset);
            matches.push_back ({ node, depth });
        }
    }
}

int clampedDepth (const std::vector<std::uint32_t>& history)
{
    return juce::jmin (static_cast<int> (history.size()), maxContextDepth);
}

/** The base share of the repeated token, by output voice (rows) and input voice (drums, bass, melody or fx). */
float repeatBaseShare (int outputVoice, int inputVoice)
{
    static constexpr float table[4][3] = {
        { 0.0f, 0.0f, 0.0f },   // drums
        { 0.0f, 0.15f, 0.05f }, // bass
        { 0.2f, 0.4f, 0.25f },  // melody
        { 0.1f, 0.15f, 0.2f },  // fx
    };
    if (outputVoice < drumsVoice || outputVoice > fxVoice)
        return 0.0f;
    const int column = inputVoice == drumsVoice ? 0 : (inputVoice == bassVoice ? 1 : 2);
    return table[outputVoice][column];
}
} // namespace

CandidateLookup::CandidateLookup (const CachedParameters& cachedParameters) : parameters (cachedParameters)
{
    modelMatches.reserve (contextMatchCapacity);
    kitMatches.reserve (contextMatchCapacity);
    // The mix takes every context's full distribution.
    mergeBuffer.reserve ((std::size_t) (maxContexts * maxEntries));
}

void CandidateLookup::collectContextMatches (const TrieNode* root, const std::uint32_t* history, int historyLength,
                                             int maxDepth, std::vector<ContextMatch>& matches)
{
    matches.clear();
    if (root == nullptr)
        return;
    walkContexts ([root] (std::uint32_t token) { return root->findChild (token); }, history, historyLength, maxDepth,
                  matches);
}

CandidateSpan CandidateLookup::getModelCandidates (const Model& model, const std::vector<std::uint32_t>& history,
                                                   int stepInBar, int firstStyle, int secondStyle)
{
    // As collectContextMatches from the root, with the first level looked up in the model's root index.
    modelMatches.clear();
    if (model.getRootNode() != nullptr)
        walkContexts ([&model] (std::uint32_t token) { return model.findRootChild (token); }, history.data(),
                      static_cast<int> (history.size()), clampedDepth (history), modelMatches);

    const bool deepestAlone = plainValue (parameters.continuity) >= 1.0f;
    auto isUsable = [&] (CandidateSpan span)
    {
        for (int i = 0; i < span.count; ++i)
            if (acceptCandidate (&model, false, span.entries[i].token))
                return true;
        return false;
    };

    int contextDistributionCount = 0;
    for (auto match = modelMatches.rbegin(); match != modelMatches.rend(); ++match)
    {
        const auto distribution = model.getDistribution (match->node, firstStyle, secondStyle);
        if (! isUsable (distribution))
            continue;
        if (deepestAlone)
            return distribution;
        contextDistributions[contextDistributionCount++] = distribution;
    }

    if (const auto* positionNode = model.findPositionNode (stepInBar))
    {
        const auto distribution = model.getDistribution (positionNode, firstStyle, secondStyle);
        if (isUsable (distribution))
            contextDistributions[contextDistributionCount++] = distribution;
    }

    if (contextDistributionCount == 0)
        return {};
    if (contextDistributionCount == 1)
        return contextDistributions[0];
    return mixContextDistributions (contextDistributions, contextDistributionCount);
}

CandidateSpan CandidateLookup::getKitCandidates (const DrumKit& kit, const std::vector<std::uint32_t>& history,
                                                 int stepInBar)
{
    if (kit.payload == nullptr)
        return {};

    // As collectContextMatches from the kit's root, with the root's children looked up in the kit's index.
    const auto rootChild = [&kit] (std::uint32_t token) { return kit.findRootChild (token); };
    kitMatches.clear();
    walkContexts (rootChild, history.data(), static_cast<int> (history.size()), clampedDepth (history), kitMatches);

    const bool deepestAlone = plainValue (parameters.continuity) >= 1.0f;
    int contextDistributionCount = 0;
    for (auto match = kitMatches.rbegin(); match != kitMatches.rend(); ++match)
    {
        const CandidateSpan distribution { match->node->getEntries(), match->node->getEntryCount() };
        bool usable = false;
        for (int i = 0; i < distribution.count && ! usable; ++i)
            usable = acceptCandidate (nullptr, true, distribution.entries[i].token);
        if (! usable)
            continue;
        if (deepestAlone)
            return distribution;
        contextDistributions[contextDistributionCount++] = distribution;
    }

    // The kit's step-position distribution always joins, usable or not: it is the kit's own fallback.
    if (const auto* positionNode = rootChild (vorn::tokens::positionToken (stepInBar));
        positionNode != nullptr && positionNode->getEntryCount() > 0)
        contextDistributions[contextDistributionCount++] = { positionNode->getEntries(),
                                                             positionNode->getEntryCount() };

    if (contextDistributionCount == 0)
        return {};
    if (contextDistributionCount == 1)
        return contextDistributions[0];
    return mixContextDistributions (contextDistributions, contextDistributionCount);
}

CandidateSpan CandidateLookup::mixContextDistributions (const CandidateSpan* contexts, int count)
{
    const float continuity = juce::jlimit (0.0f, 1.0f, plainValue (parameters.continuity));
    float factor = 1.0f;

    // The distinct tokens go straight into the storage the constructor reserved (resized once, never
    // reallocated); the index finds a token's entry, so no sort by token is needed.
    if (mergeBuffer.size() < mergeBuffer.capacity())
        mergeBuffer.resize (mergeBuffer.capacity());
    auto* merged = mergeBuffer.data();
    const int room = juce::jmin (static_cast<int> (mergeBuffer.size()), TokenSlotIndex::maxTokens);
    int distinct = 0;
    mergeIndex.begin();

    // Never more contexts than the storage holds in full (17 of 63 entries).
    const int contextCount = juce::jmin (count, maxContexts, room / maxEntries);
    for (int k = 0; k < contextCount; ++k)
    {
        const auto& context = contexts[k];
        const int entryCount = juce::jmin (context.count, maxEntries);
        for (int i = 0; i < entryCount; ++i)
        {
            // Each token's weights add up in context order, as a merge of the lists sorted by token would.
            const auto token = context.entries[i].token;
            const auto weight = usableWeight (context.entries[i].weight) * factor;
            const auto position = mergeIndex.findOrAdd (token, distinct);
            if (position >= 0)
                merged[position].weight += weight;
            else
                merged[distinct++] = { weight, token };
        }
        factor = factor * (1.0f - continuity);
    }

    const int kept = keepHeaviest (merged, distinct, mergeRanks);

    float sum = 0.0f;
    for (int i = 0; i < kept; ++i)
        sum += merged[i].weight;

    for (int i = 0; i < kept; ++i)
        mixedDistribution[i] = { sum > 0.0f ? merged[i].weight / sum : 0.0f, merged[i].token };
    return { mixedDistribution, kept };
}

CandidateSpan CandidateLookup::applyLock (CandidateSpan candidates, int inputVoice, bool inputHitThisStepLastBar)
{
    const float lock = juce::jlimit (-1.0f, 1.0f, plainValue (parameters.lock));
    if (lock == 0.0f || ! inputHitThisStepLastBar)
        return candidates;

    // Melody input locks the snare and the toms, rim, clap and cowbell; other input locks the kick.
    const std::uint32_t mask = inputVoice == melodyVoice ? 0xfff0cu : 0x3u;
    const float factor = std::exp2 (5.0f * lock);
    const int count = juce::jmin (candidates.count, maxEntries);

    for (int i = 0; i < count; ++i)
    {
        const auto& entry = candidates.entries[i];
        const auto weight = usableWeight (entry.weight);
        lockedDistribution[i] = { (entry.token & mask) != 0 ? weight * factor : weight, entry.token };
    }

    sortHeaviestFirst (lockedDistribution, count);

    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
        sum += lockedDistribution[i].weight;
    if (sum > 0.0f)
        for (int i = 0; i < count; ++i)
            lockedDistribution[i].weight = lockedDistribution[i].weight / sum;

    return { lockedDistribution, count };
}

CandidateSpan CandidateLookup::applyRepeat (CandidateSpan candidates, std::int64_t step, const Model& model,
                                            int referenceNote, const RecentSteps& recentSteps)
{
    const float base = repeatBaseShare (model.info.outputVoice, model.info.inputVoice);
    const float repeat = juce::jlimit (-1.0f, 1.0f, plainValue (parameters.repeat));
    const float share = repeat < 0.0f ? (repeat + 1.0f) * base : base + repeat * (0.8f - base);
    if (share <= 0.0f)
        return candidates;

    // What was chosen two bars back, else one bar back; a note must still lie within an octave of the
    // reference note to be expressed as an interval from it.
    bool found = false;
    std::uint32_t repeatToken = 0;
    for (const std::int64_t barsBack : { 32, 16 })
    {
        const auto earlier = step - barsBack;
        if (earlier < 0)
            continue;
        const auto* recent = recentSteps.find (earlier);
        if (recent == nullptr)
            continue;
        if ((recent->token & durationBits) == 0)
        {
            repeatToken = recent->token;
            found = true;
            break;
        }
        const int distance = recent->note - referenceNote;
        if (recent->note >= 0 && distance >= -12 && distance <= 12)
        {
            repeatToken = (recent->token & durationBits)
                          | static_cast<std::uint32_t> (distance + vorn::tokens::intervalOffset);
            found = true;
            break;
        }
    }
    if (! found)
        return candidates;

    const int count = juce::jmin (candidates.count, maxEntries);
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
        sum += usableWeight (candidates.entries[i].weight);
    if (sum <= 0.0f)
        return candidates;

    bool listed = false;
    for (int i = 0; i < count; ++i)
    {
        const auto& entry = candidates.entries[i];
        auto weight = usableWeight (entry.weight) * (1.0f - share) / sum;
        if (entry.token == repeatToken)
        {
            weight += share;
            listed = true;
        }
        repeatDistribution[i] = { weight, entry.token };
    }

    int newCount = count;
    if (! listed)
    {
        if (count < maxEntries)
        {
            repeatDistribution[count] = { share, repeatToken };
            newCount = count + 1;
        }
        else
        {
            // A full list gives up its lightest entry (the last of equal lightest ones), whatever its order.
            int lightest = 0;
            for (int i = 1; i < count; ++i)
                if (repeatDistribution[i].weight <= repeatDistribution[lightest].weight)
                    lightest = i;
            repeatDistribution[lightest] = { share, repeatToken };
        }
    }

    // The input is mostly a mixed or shaped list, heaviest first, and the common scaling keeps its order: then
    // only the repeat token has to move.
    insertionSortHeaviestFirst (repeatDistribution, newCount);
    return { repeatDistribution, newCount };
}

bool CandidateLookup::isNorestOn() const
{
    const auto* norest = parameters.norest;
    const float normalised = norest->getValue();
    if (normalised != norestSeenValue)
    {
        norestSeenOn = norest->convertFrom0to1 (normalised) >= 0.5f;
        norestSeenValue = normalised;
    }
    return norestSeenOn;
}

bool CandidateLookup::acceptCandidate (const Model* model, bool fromKit, std::uint32_t token) const
{
    if (! isNorestOn())
        return true;
    if (fromKit)
        return token != 0;
    if ((token & durationBits) == 0)
        return false;
    return model == nullptr || model->info.outputVoice != drumsVoice || (token & vorn::tokens::drumHitBits) != 0;
}
