// The keep-bars memory: bars already played, kept to be played again.
#include "processor/OlvantoAudioProcessor.h"

void OlvantoAudioProcessor::resetBarMemory()
{
    // The body comes with the keep-bars memory.
}

void OlvantoAudioProcessor::storeFinishedBar()
{
    // The body comes with the keep-bars memory.
}

const GeneratedStep* OlvantoAudioProcessor::findStoredStep (int /*stepInBar*/)
{
    return nullptr;
}

int OlvantoAudioProcessor::predictNextSlot() const
{
    return -1;
}

void OlvantoAudioProcessor::appendSlotHistory (int /*id*/)
{
}

void OlvantoAudioProcessor::replayStoredStep (const GeneratedStep& /*stored*/, const Model& /*model*/,
                                              bool /*useKit*/, int /*forcedLanes*/, const Position& /*position*/,
                                              juce::MidiBuffer& /*midiOut*/, const StepTiming& /*timing*/,
                                              double /*sampleRate*/)
{
}
