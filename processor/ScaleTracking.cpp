// Following, detecting and learning the scale.
#include "processor/OlvantoAudioProcessor.h"

// The scale tracking that these listeners drive comes with the scale tracker; until then a change of
// "scaleroot" or "scale" reaches the processor and does nothing.
void OlvantoAudioProcessor::scaleRootListenerCallback (float /*newValue*/)
{
}

void OlvantoAudioProcessor::scaleListenerCallback (float /*newValue*/)
{
}

bool OlvantoAudioProcessor::learnScaleFromNote (const juce::MidiMessage& /*message*/)
{
    // The body comes with scale tracking; until then no event is consumed.
    return false;
}
