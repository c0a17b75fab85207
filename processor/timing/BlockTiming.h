#pragma once

#include "processor/emission/MidiUtils.h"
#include "processor/timing/StepTiming.h"

#include <cstdint>

/** Where a block lies on the 16th-step grid: the bar line and the step boundary inside it, and the time
    base that turns a sample of the block into a position in steps. Pure arithmetic, any thread. */
struct BlockTiming
{
    double samplesPerStep = 0.0;
    std::int64_t blockStart = 0; ///< host time of the first sample; 0 when the host gives none
    double blockStartStep = 0.0;
    int barLineOffset = -1;    ///< sample of the bar line in the block, -1 when none lies in it
    StepTiming step;           ///< the first boundary; sampleOffset -1 when the block runs no step
    double boundaryTime = 0.0; ///< sample distance of the boundary step from the block's first sample
    std::int64_t boundaryStep = 0;

    /** True when a step boundary lies in the block. */
    bool hasBoundary() const { return step.sampleOffset >= 0; }

    /** The position, in 16th steps on the host timeline, of a sample of the block. */
    double positionOf (int sample) const { return (double) boundaryStep + (sample - boundaryTime) / samplesPerStep; }

    /** The timing of a block of numSamples samples at the play-head position (which may be absent: then the
        block starts at 0, the tempo is 120 BPM, and it runs step 0 and counts a bar). */
    static BlockTiming forBlock (double sampleRate, int numSamples, const vorn::MidiUtils::Position& position);
};
