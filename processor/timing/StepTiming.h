#pragma once

#include <cstdint>

/** The 16th-step boundary found in a block, handed from block processing through the step driver and the
    generator to emission. */
struct StepTiming
{
    int sampleOffset = -1; ///< sample offset of the boundary inside the block
    std::int64_t step = 0; ///< absolute 16th step that starts there, counted from the start of the host timeline
    int stepInBar = 0;     ///< that step's position in its bar, 0..15
};
