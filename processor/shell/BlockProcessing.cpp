// What the host's audio thread runs for every block: the transport, the input recording and the step.
#include "processor/shell/OlvantoAudioProcessor.h"

#include "processor/parameters/ParameterText.h"

#include <algorithm>
#include <cmath>
#include <limits>

void OlvantoAudioProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midiMessages)
{
    buffer.clear();
    processMidi (midiMessages, buffer.getNumSamples());
}

void OlvantoAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    buffer.clear();
    processMidi (midiMessages, buffer.getNumSamples());
}

void OlvantoAudioProcessor::processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midiMessages)
{
    buffer.clear();
    sendNoteOffsOwed (midiMessages);
    engine.flushNoteOffs (midiMessages);
}

void OlvantoAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    buffer.clear();
    sendNoteOffsOwed (midiMessages);
    engine.flushNoteOffs (midiMessages);
}

void OlvantoAudioProcessor::sendNoteOffsOwed (juce::MidiBuffer& midiOut)
{
    if (noteOffsOwed.none())
        return;
    for (size_t key = 0; key < noteOffsOwed.size(); ++key)
        if (noteOffsOwed.test (key))
            midiOut.addEvent (juce::MidiMessage (0x80 | (int) (key / 128), (int) (key % 128), 0), 0);
    noteOffsOwed.reset();
}

void OlvantoAudioProcessor::processMidi (juce::MidiBuffer& midiMessages, int numSamples)
{
    const double sampleRate = getSampleRate();
    Engine::Position position;
    if (auto* hostPlayHead = getPlayHead())
        position = hostPlayHead->getPosition();

    takeRequestsFromOtherThreads();

    // From here inputBuffer holds the block's incoming events and the host's buffer, now empty, is the output.
    // Swapping keeps both storages, so the common path never allocates.
    inputBuffer.clear();
    inputBuffer.swapWith (midiMessages);
    // First in the output: the note-offs a prepare while notes sounded left for this block.
    sendNoteOffsOwed (midiMessages);

    applyMidiCcMap (inputBuffer);
    engine.followLearning (inputBuffer);

    if (position.hasValue() && position->getIsPlaying())
        processPlayingBlock (midiMessages, numSamples, position, sampleRate);
    else
        processStoppedBlock (midiMessages);
}

void OlvantoAudioProcessor::takeRequestsFromOtherThreads()
{
    if (newGrooveRequested.exchange (false))
    {
        // While playing the groove changes at the next bar line, so the bar in progress is not cut.
        if (wasPlaying)
            engine.startNewGrooveAtNextBar();
        else
            engine.startNewGroove();
    }

    if (reseedRequested.exchange (false))
        engine.deriveRandomStreams();
}

void OlvantoAudioProcessor::processPlayingBlock (juce::MidiBuffer& midiOut, int numSamples,
                                                 const Engine::Position& position, double sampleRate)
{
    if (! wasPlaying)
    {
        wasPlaying = true;
        engine.resetForPlaybackStart();
        transportPlaying.exchange (true);
        transportBroadcaster.sendChangeMessage();
    }

    // Never wait for the message thread's model swap: a busy lock means a block without a model.
    const juce::ScopedTryLock modelTryLock (modelLock);
    const Model* model = modelTryLock.isLocked() ? currentModel.get() : nullptr;

    engine.playBlock (model, inputBuffer, midiOut, numSamples, position, sampleRate,
                      [this, model] (const juce::MidiMessage& message, double stepPosition)
                      { recordInputEvent (model, message, stepPosition); });
}

void OlvantoAudioProcessor::processStoppedBlock (juce::MidiBuffer& midiOut)
{
    currentStep.exchange (-1);
    if (! wasPlaying)
        return;

    wasPlaying = false;
    engine.finishPerformance (midiOut);

    transportPlaying.exchange (false);
    transportBroadcaster.sendChangeMessage();
}

void OlvantoAudioProcessor::recordInputEvent (const Model* model, const juce::MidiMessage& message, double position)
{
    const bool isNoteMessage = message.isNoteOnOrOff();

    // Notes on the learn channel teach the scale; they are not part of the performance.
    if (isNoteMessage && intValue (cachedParameters.scalemode) == ScaleMode::learn
        && message.getChannel() == intValue (cachedParameters.learnchannel))
        return;

    if (applyTimedControlChange (message))
        return;

    // Note numbers are 7 bits in valid MIDI; anything else is not a note this engine can follow.
    if (! isNoteMessage || message.getNoteNumber() > 127)
        return;

    engine.recordInputNote (model, message, position);
}
