// The groove's random streams on their own: what the seed derives, what a re-roll draws, the step's noise seed.
#include "processor/candidates/GoldenRatio.h"
#include "processor/candidates/GrooveRandom.h"

#include <gtest/gtest.h>

TEST (GrooveRandom, ASeedDerivesTheNoiseSeedsThenTheSamplerAndLeavesTheVelocities)
{
    GrooveRandom groove;
    groove.velocities().setSeed (99);
    groove.deriveFrom (42);

    juce::Random source (42);
    for (int k = 0; k < GrooveRandom::numStepNoiseSeeds; ++k)
        EXPECT_EQ (groove.stepNoiseSeed (k), (std::uint64_t) source.nextInt64()) << k;
    EXPECT_EQ (groove.sampler().getSeed(), source.nextInt64());
    EXPECT_EQ (groove.velocities().getSeed(), 99) << "velocities are not replayed by the seed";

    for (int s = 0; s < 16; ++s)
        EXPECT_EQ (groove.stepNoiseSeed (s), groove.stepNoiseSeeds()[(size_t) (s % 8)]) << s;
}

TEST (GrooveRandom, AReRollDrawsOnceAndOnANewSeedOnceMore)
{
    const struct
    {
        float variation;
        bool rerolls;
    } cases[] = { { 0.0f, false }, { 1.0f, true } };
    for (const auto& c : cases)
    {
        GrooveRandom groove;
        groove.deriveFrom (7);
        const auto before = groove.stepNoiseSeeds();
        // The same stream as the sampler's, drawn as a re-roll draws: the test, then the new seed.
        juce::Random stream (groove.sampler().getSeed());
        stream.nextFloat();
        const auto afterTest = stream.getSeed();
        const auto newSeed = (std::uint64_t) stream.nextInt64();
        const auto afterNewSeed = stream.getSeed();

        groove.rerollStepNoise (11, c.variation);
        auto after = before;
        if (c.rerolls)
            after[3] = newSeed; // step 11 shares its noise seed with step 3
        EXPECT_EQ (groove.stepNoiseSeeds(), after) << c.variation;
        EXPECT_EQ (groove.sampler().getSeed(), c.rerolls ? afterNewSeed : afterTest) << c.variation;
    }
}

TEST (GrooveRandom, TheStepNoiseSeedMixesTheBarHashAndSpreadsIt)
{
    GrooveRandom groove;
    groove.deriveFrom (1234);
    const std::uint64_t barHash = 0xCBF29CE484222325ull;
    for (const int s : { 0, 5, 13 })
        EXPECT_EQ (groove.noiseSeedOfStep (s, barHash), (barHash ^ groove.stepNoiseSeed (s)) * vorn::goldenRatio64)
            << s;
}
