#include "processor/candidates/GrooveRandom.h"

#include "processor/candidates/GoldenRatio.h"

GrooveRandom::GrooveRandom()
{
    samplerRandom.setSeedRandomly();
    velocityRandom.setSeedRandomly();
}

void GrooveRandom::deriveFrom (std::int64_t grooveSeed)
{
    // The same seed must replay the same choices, so the order of the draws is fixed.
    juce::Random source (grooveSeed);
    for (auto& seed : noiseSeeds)
        seed = (std::uint64_t) source.nextInt64();
    samplerRandom.setSeed (source.nextInt64());
}

void GrooveRandom::rerollStepNoise (int stepInBar, float variation)
{
    // The draw happens at every step below Variation 1, also at 0, so the stream's position does not
    // depend on the outcome.
    const float u = samplerRandom.nextFloat();
    if (variation * variation * variation > u)
        noiseSeeds[(size_t) (stepInBar % numStepNoiseSeeds)] = (std::uint64_t) samplerRandom.nextInt64();
}

std::uint64_t GrooveRandom::noiseSeedOfStep (int stepInBar, std::uint64_t barHash) const noexcept
{
    return (barHash ^ stepNoiseSeed (stepInBar)) * vorn::goldenRatio64;
}
