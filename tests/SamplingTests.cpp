/*
 * Checks how one token is chosen from a weighted list of candidates. Weights become shares by
 * temperature, then either a top-p draw takes one random number from a stream, or a Gumbel choice
 * adds noise computed from a seed and each token's key and keeps the best score. Exact rules, such
 * as where the cut ends, how many random numbers are used and who wins a tie, are tested on tiny
 * lists; proportions are tested by counting choices over thousands of fixed seeds or draws. The
 * last test covers the keys that decide which note tokens share their noise.
 */
#include "processor/candidates/GoldenRatio.h"
#include "processor/candidates/Sampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace
{
const auto acceptAll = [] (std::uint32_t) { return true; };
const auto tokenItself = [] (std::uint32_t t) { return t; };

// The span only points into the list, so the list has to outlive each call that uses it.
CandidateSpan spanOf (const std::vector<TrieEntry>& list)
{
    return { list.data(), (int) list.size() };
}

std::vector<double> sharesOf (const std::vector<TrieEntry>& list, double temperature)
{
    // Both arrays are filled up to the list's size, so a list given here may hold at most 63
    // entries.
    bool accepted[63];
    double shares[63];
    sampling::computeShares (spanOf (list), (int) list.size(), acceptAll, temperature, accepted, shares);
    return { shares, shares + list.size() };
}

/** How often each token is chosen over many top-p draws of one stream. */
std::map<std::uint32_t, double> topPFrequencies (const std::vector<TrieEntry>& list, double temperature, double topP,
                                                 int draws)
{
    // One generator with a fixed seed serves all draws, which makes the frequencies the same on
    // every run. A token that is never chosen gets no map entry at all, which is how the cut test
    // tells which tokens are reachable.
    juce::Random random (0x5eed);
    std::map<std::uint32_t, double> counts;
    for (int i = 0; i < draws; ++i)
    {
        std::uint32_t token = 0;
        EXPECT_TRUE (sampleTopP (spanOf (list), acceptAll, temperature, topP, random, token));
        counts[token] += 1.0 / draws;
    }
    return counts;
}

/** How often each token wins the Gumbel choice over many seeds. */
std::map<std::uint32_t, double> gumbelFrequencies (const std::vector<TrieEntry>& list, double topP, int seeds)
{
    std::map<std::uint32_t, double> counts;
    for (int s = 0; s < seeds; ++s)
    {
        std::uint32_t token = 0;
        // Multiplying by an odd constant keeps the seeds distinct while spreading them over the 64
        // bits. The token is its own key, so between rounds only the seed changes the noise.
        EXPECT_TRUE (sampleGumbel (spanOf (list), acceptAll, 1.0, topP, (std::uint64_t) s * 0x2545F4914F6CDD1Dull,
                                   tokenItself, token));
        counts[token] += 1.0 / seeds;
    }
    return counts;
}
} // namespace

//==============================================================================
TEST (SamplingShares, TemperatureSharpensOrFlattensTheWeights)
{
    // The expected shares are each weight to the power 1 / T, divided by the sum of these powers.
    // At T = 0.5 the weights 2 and 1 become 4 and 1, hence 0.8 and 0.2; at T = 2 the weights 0.81
    // and 0.01 become 0.9 and 0.1.
    const struct
    {
        double temperature;
        std::vector<TrieEntry> list;
        std::vector<double> shares;
    } cases[] = {
        { 2.0, { { 0.81f, 1 }, { 0.01f, 2 } }, { 0.9, 0.1 } },
        { 1.0, { { 3.0f, 1 }, { 1.0f, 2 } }, { 0.75, 0.25 } },
        { 0.1, { { 0.6f, 1 }, { 0.4f, 2 } }, { 0.98295, 0.01705 } },
        { 0.5, { { 0.0f, 1 }, { 2.0f, 2 }, { 1.0f, 3 } }, { 0.0, 0.8, 0.2 } },
        // Damaged weights take no share instead of poisoning the others.
        { 1.0, { { std::nanf (""), 1 }, { -1.0f, 2 }, { 1.0f, 3 } }, { 0.0, 0.0, 1.0 } },
    };
    for (const auto& c : cases)
    {
        const auto shares = sharesOf (c.list, c.temperature);
        for (size_t i = 0; i < shares.size(); ++i)
            EXPECT_NEAR (shares[i], c.shares[i], 1.0e-5) << "T " << c.temperature << " entry " << i;
    }
}

TEST (SamplingTopP, TheCutEndsAtTheEntryThatReachesP)
{
    // Entries count in list order, not by size, so the largest one, token 3, is the first to be
    // cut. The running sums 0.25, 0.5 and 1 are exact in binary, so a P of 0.5 ends precisely at
    // the second entry while 0.51 needs the third.
    const std::vector<TrieEntry> list { { 0.25f, 1 }, { 0.25f, 2 }, { 0.5f, 3 } };
    const struct
    {
        double topP;
        std::vector<std::uint32_t> reachable;
    } cases[] = {
        { 0.1, { 1 } },    { 0.25, { 1 } }, // reached exactly by the first entry
        { 0.5, { 1, 2 } }, { 0.51, { 1, 2, 3 } }, { 1.0, { 1, 2, 3 } },
    };
    for (const auto& c : cases)
    {
        const auto freq = topPFrequencies (list, 1.0, c.topP, 3000);
        std::vector<std::uint32_t> seen;
        for (const auto& [token, f] : freq)
            seen.push_back (token);
        EXPECT_EQ (seen, c.reachable) << "P " << c.topP;
    }

    // Within the cut the draw is scaled to the cut's total: 1 and 2 share it evenly.
    const auto half = topPFrequencies (list, 1.0, 0.5, 20000);
    EXPECT_NEAR (half.at (1), 0.5, 0.015);
}

TEST (SamplingTopP, FullVariationDrawsInProportionToTheShares)
{
    const std::vector<TrieEntry> list { { 0.2f, 10 }, { 0.5f, 20 }, { 0.3f, 30 } };
    // With 40000 draws the standard deviation of a frequency is at most 0.0025, so the tolerance
    // of 0.01 is four of them.
    const auto flat = topPFrequencies (list, 1.0, 1.0, 40000);
    EXPECT_NEAR (flat.at (10), 0.2, 0.01);
    EXPECT_NEAR (flat.at (20), 0.5, 0.01);
    EXPECT_NEAR (flat.at (30), 0.3, 0.01);

    // T = 2 on 0.81 / 0.01: shares 0.9 / 0.1.
    const auto flattened = topPFrequencies ({ { 0.81f, 1 }, { 0.01f, 2 } }, 2.0, 1.0, 40000);
    EXPECT_NEAR (flattened.at (1), 0.9, 0.01);
    EXPECT_NEAR (flattened.at (2), 0.1, 0.01);
}

TEST (SamplingTopP, OneDrawPerChoiceAndNoneWithoutShares)
{
    const std::vector<TrieEntry> list { { 0.5f, 1 }, { 0.5f, 2 }, { 1.0f, 3 } };
    // Two generators with the same seed: the reference is advanced by hand, and equal next values
    // prove that the sampler used as many numbers. Each comparison advances both, so they stay in
    // step for the next one.
    juce::Random random (42), reference (42);
    std::uint32_t token = 99;

    auto rejectFirstTwo = [] (std::uint32_t t) { return t == 3; };
    ASSERT_TRUE (sampleTopP (spanOf (list), rejectFirstTwo, 1.0, 1.0, random, token));
    EXPECT_EQ (token, 3u) << "rejected entries are never chosen";
    reference.nextDouble();
    EXPECT_EQ (random.nextInt64(), reference.nextInt64()) << "exactly one draw";

    // All three failures, zero weights, every entry rejected and an empty span, must leave this
    // value untouched.
    token = 99;
    const std::vector<TrieEntry> zeros { { 0.0f, 1 }, { 0.0f, 2 } };
    EXPECT_FALSE (sampleTopP (spanOf (zeros), acceptAll, 1.0, 1.0, random, token));
    EXPECT_FALSE (sampleTopP (
        spanOf (list), [] (std::uint32_t) { return false; }, 1.0, 1.0, random, token));
    EXPECT_FALSE (sampleTopP ({}, acceptAll, 1.0, 1.0, random, token));
    EXPECT_EQ (token, 99u);
    EXPECT_EQ (random.nextInt64(), reference.nextInt64()) << "no draw without shares";
}

//==============================================================================
TEST (SamplingGumbel, NoiseIsTheSplitMix64StreamOfTheSeed)
{
    // The first outputs of SplitMix64 started at 0 are 0xe220a8397b1dcdaf and 0x6e789e6aa1b965f4.
    for (const auto& [key, z] : { std::pair { 0u, 0xe220a8397b1dcdafull }, std::pair { 1u, 0x6e789e6aa1b965f4ull } })
    {
        // The top 53 bits fill a double's precision, and the added half keeps u above 0, where the
        // logarithm would be infinite.
        const double u = ((double) (z >> 11) + 0.5) * 0x1p-53;
        EXPECT_DOUBLE_EQ (gumbelNoise (0, key), -std::log (-std::log (u))) << key;
    }
    EXPECT_NEAR (gumbelNoise (0, 0), 2.08684367696744, 1.0e-12);
    // Seed s and key k + 1 follow on from seed s + golden ratio and key k.
    EXPECT_EQ (gumbelNoise (0x1234, 5), gumbelNoise (0x1234 + vorn::goldenRatio64, 4));
    EXPECT_NE (gumbelNoise (1, 5), gumbelNoise (2, 5));
}

TEST (SamplingGumbel, TheSameSeedGivesTheSameChoiceAndTiesKeepTheEarlierEntry)
{
    std::vector<TrieEntry> list;
    for (std::uint32_t i = 0; i < 40; ++i)
        list.push_back ({ 1.0f, 0x100 + i });

    std::uint32_t first = 0, again = 0;
    ASSERT_TRUE (sampleGumbel (spanOf (list), acceptAll, 1.0, 1.0, 777, tokenItself, first));
    ASSERT_TRUE (sampleGumbel (spanOf (list), acceptAll, 1.0, 1.0, 777, tokenItself, again));
    EXPECT_EQ (first, again);
    int differentChoices = 0;
    for (std::uint64_t seed = 1; seed <= 20; ++seed)
    {
        std::uint32_t other = 0;
        sampleGumbel (spanOf (list), acceptAll, 1.0, 1.0, seed * 0x51ull, tokenItself, other);
        differentChoices += other != first ? 1 : 0;
    }
    // Among 40 equal entries another seed repeats the first choice about once in 40, so nearly all
    // 20 should differ.
    EXPECT_GT (differentChoices, 10) << "the seed moves the choice";

    // One key for every token: equal shares tie, and the first entry wins.
    std::uint32_t tie = 0;
    ASSERT_TRUE (sampleGumbel (
        spanOf (list), acceptAll, 1.0, 1.0, 777, [] (std::uint32_t) { return 5u; }, tie));
    EXPECT_EQ (tie, 0x100u);

    // The token answered is the candidate's, not its key; rejected entries are skipped.
    std::uint32_t chosen = 0;
    ASSERT_TRUE (sampleGumbel (
        spanOf (list), [] (std::uint32_t t) { return t >= 0x105; }, 1.0, 1.0, 777,
        [] (std::uint32_t t) { return t ^ 0xabcdu; }, chosen));
    EXPECT_GE (chosen, 0x105u);
    // A key returned by mistake would fail here: 0x105 ^ 0xabcd is 0xaac8, far above the last
    // token, 0x127.
    EXPECT_LT (chosen, 0x100u + 40u);
}

TEST (SamplingGumbel, OnlyTheEntriesUpToTheOneCarryingTheTotalOverPAreScored)
{
    const std::vector<TrieEntry> list { { 0.5f, 1 }, { 0.25f, 2 }, { 0.25f, 3 } };
    const struct
    {
        double topP;
        int scored;
    } cases[] = { { 0.1, 1 }, { 0.5, 1 }, { 0.6, 2 }, { 0.75, 2 }, { 1.0, 3 } };
    for (const auto& c : cases)
    {
        int keysAsked = 0;
        // The key is asked for once per scored entry, so the calls count the entries inside the
        // cut. With shares 0.5, 0.25 and 0.25, a P of 0.6 is reached at 0.75, after two entries;
        // even a P of 0.1 scores the first.
        auto countingKey = [&keysAsked] (std::uint32_t t)
        {
            ++keysAsked;
            return t;
        };
        std::uint32_t token = 0;
        ASSERT_TRUE (sampleGumbel (spanOf (list), acceptAll, 1.0, c.topP, 99, countingKey, token));
        EXPECT_EQ (keysAsked, c.scored) << "P " << c.topP;
    }

    for (const auto& [token, f] : gumbelFrequencies (list, 0.5, 500))
        EXPECT_EQ (token, 1u) << "P 0.5 with a first share of 0.5 scores only it";

    std::uint32_t token = 0;
    EXPECT_FALSE (sampleGumbel (
        spanOf (list), [] (std::uint32_t) { return false; }, 1.0, 1.0, 99, tokenItself, token));
}

TEST (SamplingGumbel, OverManySeedsTheChoiceFollowsTheShares)
{
    // Adding Gumbel noise to the logarithm of each share and taking the maximum picks an entry
    // with a probability equal to its share, so these frequencies should match those of the plain
    // draw.
    const auto freq = gumbelFrequencies ({ { 0.2f, 10 }, { 0.5f, 20 }, { 0.3f, 30 } }, 1.0, 40000);
    EXPECT_NEAR (freq.at (10), 0.2, 0.01);
    EXPECT_NEAR (freq.at (20), 0.5, 0.01);
    EXPECT_NEAR (freq.at (30), 0.3, 0.01);
}

//==============================================================================
TEST (SamplingNoteKeys, NoteTokensAreHashedByDurationAndDegreeDistance)
{
    // The low ten bits hold 512 + degree - shift - input degree, with a missing input degree
    // counted as 0: 9 - 2 - 3 gives 516, and 519 without the input. The sum wraps at 1024, so -600
    // gives -88, stored as 936. The duration code, bits 8 to 11 of the token, sits above them.
    const struct
    {
        std::uint32_t token;
        int degree, shift;
        std::optional<int> inputDegree;
        std::uint32_t key;
    } cases[] = {
        { 0x40e, 9, 2, 3, 0x100000u | (4u << 10) | 516u },
        { 0x40e, 9, 2, std::nullopt, 0x100000u | (4u << 10) | 519u },
        { 0xf00, -3, 0, 0, 0x100000u | (15u << 10) | 509u },
        { 0x1f0e, 0, 0, 600, 0x100000u | (15u << 10) | 936u }, // bits above the duration code are dropped
    };
    for (const auto& c : cases)
        EXPECT_EQ (noteTokenKey (c.token, c.degree, c.shift, c.inputDegree), c.key) << std::hex << c.token;

    // The same melodic relation to the input, in another key, hashes alike.
    EXPECT_EQ (noteTokenKey (0x30c, 12, 0, 10), noteTokenKey (0x311, 5, 0, 3));

    // For 0x40e this gives 14 - 12 = 2, the degree expected in the key below. A duration code of
    // 0, as in 0x00e, marks the rest.
    auto degreeOf = [] (std::uint32_t t) { return (int) (t & 0xff) - 12; };
    EXPECT_EQ (rewriteNoteToken (0x40e, true, degreeOf, 0, 0), noteTokenKey (0x40e, 2, 0, 0));
    EXPECT_EQ (rewriteNoteToken (0x00e, true, degreeOf, 0, 0), 0x00eu) << "a rest keeps its token";
    EXPECT_EQ (rewriteNoteToken (0x40e, false, degreeOf, 0, 0), 0x40eu) << "above Variation 0 or for drums";
}
