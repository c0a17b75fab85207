#pragma once

#include "processor/models/ModelInfo.h"

/** Settings a pitched output voice starts from when its model is chosen, in the order they are written. The
    model builder keys its pitched tokens from the same note ranges. */
struct PitchedDefaults
{
    int minNote, maxNote, voices, minDuration, maxDuration, velocityLow, velocityMid, velocityHigh;
};

inline constexpr PitchedDefaults bassDefaults { 28, 52, 1, 1, 8, 80, 100, 120 };  // E0..E2
inline constexpr PitchedDefaults melodyDefaults { 60, 84, 1, 1, 8, 70, 95, 115 }; // C3..C5
inline constexpr PitchedDefaults fxDefaults { 48, 84, 3, 2, 16, 60, 85, 105 };    // C2..C5

/** The defaults of a pitched output voice; null for drums. */
constexpr const PitchedDefaults* pitchedDefaultsFor (int outputVoice) noexcept
{
    switch (outputVoice)
    {
        case bassVoice: return &bassDefaults;
        case melodyVoice: return &melodyDefaults;
        case fxVoice: return &fxDefaults;
        default: return nullptr;
    }
}
