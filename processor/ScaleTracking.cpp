// Following, detecting and learning the scale.
#include "processor/OlvantoAudioProcessor.h"

bool OlvantoAudioProcessor::learnScaleFromNote (const juce::MidiMessage& /*message*/)
{
    // The body comes with scale tracking; until then no event is consumed.
    return false;
}
