// The per-step bookkeeping of the engine, the groove seed and the random streams derived from it.
#include "processor/OlvantoAudioProcessor.h"

void OlvantoAudioProcessor::processStep (const Model* /*model*/, const Position& /*position*/,
                                         juce::MidiBuffer& /*midiOut*/, const StepTiming& /*timing*/,
                                         double /*sampleRate*/)
{
    // The body comes with the step driver.
}

void OlvantoAudioProcessor::startNewGroove()
{
    // The body comes with the step driver.
}

void OlvantoAudioProcessor::deriveRandomStreams()
{
    // The body comes with the step driver.
}

int OlvantoAudioProcessor::drumClassForNote (int note) const
{
    // General MIDI percussion notes 35..82 fall into six classes; everything else is no drum.
    switch (note)
    {
        case 35: case 36:
            return 0; // bass drum
        case 37: case 38: case 39: case 40:
            return 1; // snare, side stick, clap
        case 42: case 44: case 54: case 69: case 70: case 80: case 81: case 82:
            return 2; // closed hi-hat and short shakers
        case 46:
            return 3; // open hi-hat
        case 49: case 51: case 52: case 53: case 55: case 56: case 57: case 59:
            return 5; // cymbals and cowbell
        default:
            return note >= 35 && note <= 82 ? 4 : -1; // toms and other percussion
    }
}
