#pragma once

#include <cstdint>

/** One slot of the ring of tokens recently chosen for a pitched output (slot = step mod 32). */
struct RecentStep
{
    std::int64_t step = -1; ///< the step the slot was written for; -1 for none
    std::uint32_t token = 0;
    int note = -1;          ///< the note the token stood for, -1 for none
};
