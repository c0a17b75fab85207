#pragma once

#include "processor/tokens/StepContent.h"

#include <cstdint>

/** One bar kept by the keep-bars memory: the generated steps, filed under the input signature of the bar. */
struct BarMemorySlot
{
    std::uint32_t id = 0;      ///< 0 = empty slot
    std::uint32_t lastUse = 0; ///< bar clock of the last store or replay
    int inputSignature[16] {};
    GeneratedStep steps[16] {};
};
