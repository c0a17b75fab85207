#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

/** The random streams of a groove: the sampler's stream (top-p draws and noise re-rolls), the velocity
    stream, and one noise seed per step position modulo 8 for the seeded (Gumbel) sampler.

    The sampler stream and the noise seeds are derived from the groove seed, so the same seed replays the
    same choices; the velocity stream is not: velocities are not replayed by the seed. Audio thread only,
    apart from the processor's constructor.
*/
class GrooveRandom
{
public:
    /** Step positions that keep a noise seed of their own (the step in the bar modulo this). */
    static constexpr int numStepNoiseSeeds = 8;

    /** Both streams seeded from the system's entropy; the noise seeds are 0 until derived. */
    GrooveRandom();

    /** Derives the noise seeds, then the sampler stream, from a groove seed: a stream started at the seed
        gives noise seeds 0..7 in order and then the sampler's seed, each one nextInt64. Leaves the velocity
        stream alone. Audio thread (or before any block runs). */
    void deriveFrom (std::int64_t grooveSeed);

    /** The stream of the top-p draws and of the noise re-rolls. Audio thread. */
    juce::Random& sampler() noexcept { return samplerRandom; }

    /** The stream velocity levels are drawn from. Audio thread. */
    juce::Random& velocities() noexcept { return velocityRandom; }

    /** Below Variation 1, each step draws whether its position gets a new noise seed (with probability
        variation^3), one nextFloat of the sampler and, on a re-roll, one nextInt64. The new seed stays
        until the next deriveFrom, so the new choice carries into the following bars. Audio thread. */
    void rerollStepNoise (int stepInBar, float variation);

    /** The noise seed kept for a step position (stepInBar modulo 8, stepInBar >= 0). Audio thread. */
    std::uint64_t stepNoiseSeed (int stepInBar) const noexcept
    {
        return noiseSeeds[(size_t) (stepInBar % numStepNoiseSeeds)];
    }

    /** The noise seeds of the eight step positions, in order. Audio thread. */
    const std::array<std::uint64_t, numStepNoiseSeeds>& stepNoiseSeeds() const noexcept { return noiseSeeds; }

    /** The seed of the Gumbel noise at a step: its position's noise seed mixed with the bar's hash and
        spread by the golden-ratio multiplier. Audio thread. */
    std::uint64_t noiseSeedOfStep (int stepInBar, std::uint64_t barHash) const noexcept;

private:
    juce::Random samplerRandom;                                 // audio thread only; derived from the groove seed
    juce::Random velocityRandom;                                // audio thread only; never derived
    std::array<std::uint64_t, numStepNoiseSeeds> noiseSeeds {}; // audio thread only; derived, then re-rolled
};
