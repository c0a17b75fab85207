#include "processor/timing/BlockTiming.h"

#include "processor/timing/TimelineMath.h"

#include <cmath>

BlockTiming BlockTiming::forBlock (double sampleRate, int numSamples, const vorn::MidiUtils::Position& position)
{
    namespace tl = vorn::timeline;
    BlockTiming t;

    const double bpm = tl::hostTempo (position);
    t.samplesPerStep = sampleRate / (bpm / 60.0) * 0.25;
    t.blockStart = tl::blockStart (position);
    const double start = (double) t.blockStart;
    t.blockStartStep = start / t.samplesPerStep;

    // A bar is four beats. Without a host time every block is taken to start a bar.
    if (t.blockStart != 0)
    {
        const double samplesPerBar = sampleRate / (bpm / 60.0) * 4.0;
        const double startInBars = start / samplesPerBar;
        if (std::floor ((start + numSamples) / samplesPerBar) > std::floor (startInBars))
            t.barLineOffset = juce::jmin (numSamples - 1,
                                          tl::nearestInt ((std::ceil (startInBars) - startInBars) * samplesPerBar));
    }
    else
    {
        t.barLineOffset = 0;
    }

    const auto boundary = vorn::MidiUtils::nextStepBoundary (sampleRate, numSamples, position, 16);
    if (boundary.sampleOffset < 0)
    {
        // No step here: positions are measured from the next boundary beyond the block. Its distance,
        // (boundaryStep - blockStartStep) x samplesPerStep, is taken as boundaryStep x samplesPerStep -
        // blockStart, which avoids rounding blockStartStep first: an event exactly half a step before the
        // boundary then sits at exactly half a step and counts for the new step.
        t.boundaryStep = tl::toStep (std::floor (t.blockStartStep)) + 1;
        t.boundaryTime = (double) t.boundaryStep * t.samplesPerStep - start;
    }
    else
    {
        t.boundaryTime = boundary.sampleOffset;
        t.boundaryStep = t.blockStart != 0 ? tl::toStep (std::ceil (t.blockStartStep)) : 0;
    }

    t.step.sampleOffset = boundary.sampleOffset;
    t.step.step = t.boundaryStep;
    t.step.stepInBar = ((boundary.stepInBar % 16) + 16) % 16;
    return t;
}
