/*
 * Supplies the two pure functions behind the Gumbel choice: repeatable noise for a key, and a note
 * key that stays equal when the note and the input note move by the same number of degrees.
 */
#include "processor/candidates/Sampling.h"

#include "processor/candidates/GoldenRatio.h"
#include "processor/tokens/StepTokens.h"

double gumbelNoise (std::uint64_t seed, std::uint32_t key) noexcept
{
    auto z = seed + (static_cast<std::uint64_t> (key) + 1) * vorn::goldenRatio64;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z = z ^ (z >> 31);
    // The added half keeps u above zero when the top 53 bits are all zero.
    const double u = (static_cast<double> (z >> 11) + 0.5) * 0x1p-53;
    return -std::log (-std::log (u));
}

std::uint32_t noteTokenKey (std::uint32_t token, int degree, int referenceDegreeShift,
                            std::optional<int> inputDegree) noexcept
{
    auto distance = degree - referenceDegreeShift;
    if (inputDegree.has_value())
        distance -= *inputDegree;
    const auto durationCode = static_cast<std::uint32_t> (vorn::tokens::durationCodeOf (token));
    // Non-negative modulo: distances beyond +-512 degrees wrap instead of spilling into the duration bits.
    const auto wrapped = static_cast<std::uint32_t> (((distance + 512) % 1024 + 1024) % 1024);
    // Distance 0 is stored as 512, so duration code 3 at distance 3 gives 0x100000 + 0xC00 + 515,
    // or 0x100E03.
    return 0x100000u | (durationCode << 10) | wrapped;
}
