#pragma once

#include <cstdint>

/** A note of a held chord, or a lead note played over one; it ends at endStep or when released. */
struct HeldVoice
{
    int note = 0;
    std::uint64_t historyId = 0; ///< its record in the generated-note history
    std::int64_t endStep = 0;
    bool lead = false; ///< the generated lead note of its step, not an added chord tone
};

/** A note of the last melodic step that is not held: its history record and the step at which it ends. */
struct SoundingNote
{
    std::uint64_t historyId = 0;
    std::int64_t endStep = 0;
};
