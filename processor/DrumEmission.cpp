// Drum hits: density thinning, velocities, lane notes on channel 10.
#include "processor/OlvantoAudioProcessor.h"

int OlvantoAudioProcessor::drawVelocity (int /*stepInBar*/, int /*lengthCode*/)
{
    return 100;
}

void OlvantoAudioProcessor::emitDrumHits (int /*hitMask*/, int /*forcedMask*/, int /*defaultVelocity*/,
                                          const Position& /*position*/, juce::MidiBuffer& /*midiOut*/,
                                          const StepTiming& /*timing*/, double /*sampleRate*/,
                                          const int* /*laneVelocities*/)
{
}
