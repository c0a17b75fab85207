// Melodic notes, chords and held voices.
#include "processor/OlvantoAudioProcessor.h"

void OlvantoAudioProcessor::retireEndedHeldVoices (std::int64_t /*step*/, bool /*all*/)
{
    // The body comes with melodic emission and held voices.
}

int OlvantoAudioProcessor::foldIntoNoteRange (int note) const
{
    return juce::jlimit (0, 127, note);
}

int OlvantoAudioProcessor::quantiseToScaleInRange (int note) const
{
    return note;
}

int OlvantoAudioProcessor::chooseChordRootDegree (int degree, int /*leadNote*/, const Model& /*model*/,
                                                  int /*root*/, int /*mask*/) const
{
    return degree;
}

void OlvantoAudioProcessor::buildChord (StepContent& /*content*/, const Model& /*model*/,
                                        juce::MidiBuffer& /*midiOut*/, const StepTiming& /*timing*/)
{
}

void OlvantoAudioProcessor::emitStepContent (const StepContent& /*content*/, int /*outputVoice*/,
                                             int /*forcedLanes*/, const Position& /*position*/,
                                             juce::MidiBuffer& /*midiOut*/, const StepTiming& /*timing*/,
                                             double /*sampleRate*/)
{
}

void OlvantoAudioProcessor::releaseHeldVoices (juce::MidiBuffer& /*midiOut*/, const StepTiming& /*timing*/,
                                               int /*note*/, bool /*leadOnly*/)
{
}

void OlvantoAudioProcessor::cutLeadNotes (juce::MidiBuffer& /*midiOut*/, const StepTiming& /*timing*/)
{
}
