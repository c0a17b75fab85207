#pragma once

#include "MidiEvents.h"
#include "TestPlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace olvanto::test
{

/** Drives a processor block by block the way a host does: it prepares it, hands it one reused MIDI buffer
    holding the block's input, reads back what the processor left in that buffer, and moves the play head's
    time on by the block's length while the play head says playing and gives a time.

    Every block's allocations inside processBlock are counted (see AllocationCounter.h). */
class BlockDriver
{
public:
    /** Sets the play head, the rate and the block size, and calls prepareToPlay. */
    BlockDriver (juce::AudioProcessor& processor, double sampleRate = 48000.0, int maxBlockSize = 512);
    ~BlockDriver();

    /** Runs one block; input events carry their sample offsets inside the block. Answers the output. */
    std::vector<MidiEvent> process (int numSamples, const std::vector<MidiEvent>& input = {});

    /** An event at a sample counted from the start of a run. */
    struct TimedEvent
    {
        juce::int64 time = 0;
        juce::MidiMessage message;
    };

    /** Runs blocks of blockSize samples (the last one shorter) until totalSamples samples have passed.
        Input events, sorted by time, go to the block that holds their time; output times count the same way. */
    std::vector<TimedEvent> run (juce::int64 totalSamples, int blockSize, const std::vector<TimedEvent>& input = {});

    /** Starts or stops the transport for the following blocks. */
    void setPlaying (bool shouldPlay) { playHead.playing = shouldPlay; }

    TestPlayHead playHead;
    /** Use the double-precision processBlock instead of the float one. */
    bool doublePrecision = false;
    /** Allocations made inside the last processBlock call, and the most made by any block so far. */
    long lastBlockAllocations = 0;
    long mostBlockAllocations = 0;

private:
    juce::AudioProcessor& processor;
    juce::AudioBuffer<float> floatAudio;
    juce::AudioBuffer<double> doubleAudio;
    juce::MidiBuffer hostMidi;
};

} // namespace olvanto::test
