#pragma once

#include <cstdint>

namespace vorn
{
/** 2^64 divided by the golden ratio, rounded to odd: added or multiplied in, it spreads neighbouring numbers
    over the whole 64-bit range. The step of the SplitMix64 generator behind the sampler's noise and the
    multiplier of each step's noise seed. */
inline constexpr std::uint64_t goldenRatio64 = 0x9E3779B97F4A7C15ull;
} // namespace vorn
