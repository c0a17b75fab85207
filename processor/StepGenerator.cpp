// Choosing and emitting the answering voice's step.
#include "processor/OlvantoAudioProcessor.h"

void OlvantoAudioProcessor::generateStep (const Model* /*model*/, const Position& /*position*/,
                                          juce::MidiBuffer& /*midiOut*/, const StepTiming& /*timing*/,
                                          double /*sampleRate*/)
{
    // The body comes with the step generator.
}
