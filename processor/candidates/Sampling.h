#pragma once

#include "processor/models/TrieNode.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

/*  The two samplers that pick one token from a candidate list. Audio thread; nothing allocates.

    Both give every entry that the filter accepts the share w^(1/T) / S (S summed over every accepted entry
    of the list) and only let the leading entries whose shares first reach P be chosen. The filter is any
    callable bool (std::uint32_t token); entries it rejects take no share and are never chosen. T and P come
    clamped by the caller (0.1..2 and 0.1..1). Both answer false, and leave token alone, when no accepted
    entry has a share.

    sampleTopP draws once from the random stream (only when there are shares); sampleGumbel draws nothing:
    its noise is a pure function of the seed and of the key that keyOfToken (a callable std::uint32_t
    (std::uint32_t token)) gives each token, so the same seed and list give the same token every time.
    For the Variation-0 hashing of pitched lists, pass a keyOfToken built on rewriteNoteToken below.
*/

namespace sampling
{
/** Candidate lists never hold more entries than a trie node. */
inline constexpr int maxCandidates = TrieNode::maxEntries;

/** The weight an entry contributes: a weight that is not a positive finite number counts as 0, so damaged
    model data can neither poison a sum or a share nor break the strict ordering the sorts need. It stays a
    float: the list shaping does its arithmetic in float, the shares widen it to double. */
inline float usableWeight (float weight) noexcept
{
    return weight > 0.0f && weight <= std::numeric_limits<float>::max() ? weight : 0.0f;
}

/** Fills shares with w^(1/T) / S for accepted entries (0 for the others) and answers S. */
template <typename Filter>
double computeShares (CandidateSpan candidates, int count, const Filter& accept, double temperature, bool* accepted,
                      double* shares)
{
    const double inverseTemperature = 1.0 / temperature;
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
    {
        accepted[i] = accept (candidates.entries[i].token);
        if (! accepted[i])
            shares[i] = 0.0;
        else if (inverseTemperature == 1.0) // w^1 is w exactly: the default temperature need not pay for pow
            shares[i] = static_cast<double> (usableWeight (candidates.entries[i].weight));
        else
            shares[i] = std::pow (static_cast<double> (usableWeight (candidates.entries[i].weight)),
                                  inverseTemperature);
        sum += shares[i];
    }
    if (sum > 0.0)
        for (int i = 0; i < count; ++i)
            shares[i] /= sum;
    return sum;
}
} // namespace sampling

/** The top-p draw: cuts the list after the first entry at which the running share reaches P (the whole list
    when it never does), takes one nextDouble from random and walks the cut with it. */
template <typename Filter>
bool sampleTopP (CandidateSpan candidates, const Filter& accept, double temperature, double topP, juce::Random& random,
                 std::uint32_t& token)
{
    const int count = juce::jmin (candidates.count, sampling::maxCandidates);
    bool accepted[sampling::maxCandidates];
    double shares[sampling::maxCandidates];
    if (! (sampling::computeShares (candidates, count, accept, temperature, accepted, shares) > 0.0))
        return false;

    double total = 0.0;
    int cutEnd = count;
    for (int i = 0; i < count; ++i)
    {
        if (! accepted[i])
            continue;
        total += shares[i];
        if (total >= topP)
        {
            cutEnd = i + 1;
            break;
        }
    }

    double remaining = random.nextDouble() * total;
    bool chosen = false;
    for (int i = 0; i < cutEnd; ++i)
    {
        if (! accepted[i])
            continue;
        token = candidates.entries[i].token;
        chosen = true;
        remaining -= shares[i];
        if (remaining <= 0.0)
            break;
    }
    return chosen;
}

/** The SplitMix64 noise of a key under a seed, as a standard Gumbel value: the (key + 1)-th output of a
    generator started at seed, mapped into (0, 1) and through -ln(-ln(u)). */
double gumbelNoise (std::uint64_t seed, std::uint32_t key) noexcept;

/** The Gumbel-max choice over the entries up to and including the one whose share carries the running total
    to P: score ln(share) + gumbelNoise (seed, keyOfToken (token)); the highest score wins, the earlier entry
    on a tie. The token answered is the candidate's own, never its key. */
template <typename Filter, typename KeyOf>
bool sampleGumbel (CandidateSpan candidates, const Filter& accept, double temperature, double topP, std::uint64_t seed,
                   const KeyOf& keyOfToken, std::uint32_t& token)
{
    const int count = juce::jmin (candidates.count, sampling::maxCandidates);
    bool accepted[sampling::maxCandidates];
    double shares[sampling::maxCandidates];
    if (! (sampling::computeShares (candidates, count, accept, temperature, accepted, shares) > 0.0))
        return false;

    double best = -std::numeric_limits<double>::infinity();
    double total = 0.0;
    bool chosen = false;
    for (int i = 0; i < count && total < topP; ++i)
    {
        if (! accepted[i])
            continue;
        total += shares[i];
        const auto candidate = candidates.entries[i].token;
        const double score = std::log (shares[i])
                             + gumbelNoise (seed, static_cast<std::uint32_t> (keyOfToken (candidate)));
        if (! chosen || score > best)
        {
            best = score;
            token = candidate;
            chosen = true;
        }
    }
    return chosen;
}

/** The key of a note token at Variation 0: its duration code and the scale-degree distance of the note it
    plays (degree, counted as noteToDegree counts it) to the last input note's degree, after taking out
    referenceDegreeShift. Without an input note the distance is taken from degree 0. */
std::uint32_t noteTokenKey (std::uint32_t token, int degree, int referenceDegreeShift,
                            std::optional<int> inputDegree) noexcept;

/** The key under which the Gumbel sampler hashes a token: the token itself, unless rewriteNotes is set
    (Variation 0 and a pitched output) and the token has a duration code; then noteTokenKey with the degree
    that degreeOfToken (a callable int (std::uint32_t token), supplied by the generator: the scale degree of
    the note the token would play) gives it. */
template <typename DegreeOfToken>
std::uint32_t rewriteNoteToken (std::uint32_t token, bool rewriteNotes, const DegreeOfToken& degreeOfToken,
                                int referenceDegreeShift, std::optional<int> inputDegree)
{
    if (! rewriteNotes || (token & 0xf00) == 0)
        return token;
    return noteTokenKey (token, degreeOfToken (token), referenceDegreeShift, inputDegree);
}
