/*
 * Stands in for a host around one audio processor, from preparation to release. A run is cut into
 * blocks, and event times are turned into block offsets on the way in and back into run times on
 * the way out. The play head and the allocation figures carry over between blocks and runs, while
 * run times start again at zero.
 */
#include "BlockDriver.h"

#include "AllocationCounter.h"

namespace olvanto::test
{

namespace
{
constexpr int audioChannels = 2;
// Hosts keep a MIDI buffer of their own; this one starts with room, as theirs do.
constexpr int hostMidiBytes = 4096;
} // namespace

BlockDriver::BlockDriver (juce::AudioProcessor& p, double sampleRate, int maxBlockSize)
    : processor (p), floatAudio (audioChannels, maxBlockSize), doubleAudio (audioChannels, maxBlockSize)
{
    hostMidi.ensureSize (hostMidiBytes);
    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (sampleRate, maxBlockSize);
    processor.prepareToPlay (sampleRate, maxBlockSize);
}

BlockDriver::~BlockDriver()
{
    processor.releaseResources();
    // The processor holds only a pointer to this driver's play head and can outlive it.
    processor.setPlayHead (nullptr);
}

std::vector<MidiEvent> BlockDriver::process (int numSamples, const std::vector<MidiEvent>& input)
{
    hostMidi.clear();
    for (const auto& e : input)
        hostMidi.addEvent (e.message, e.sample);

    // Keeps the storage: a host does not reallocate its buffers per block.
    floatAudio.setSize (audioChannels, numSamples, false, false, true);
    doubleAudio.setSize (audioChannels, numSamples, false, false, true);

    {
        // The scope closes right after processBlock, so the driver's own buffer and event handling
        // stays out of the count.
        ScopedAllocationCount allocations;
        if (doublePrecision)
            processor.processBlock (doubleAudio, hostMidi);
        else
            processor.processBlock (floatAudio, hostMidi);
        lastBlockAllocations = allocations.count();
    }
    mostBlockAllocations = std::max (mostBlockAllocations, lastBlockAllocations);

    // Moved on only after the call, so the processor sees the time at the block's start.
    if (playHead.playing && playHead.timeInSamples.hasValue())
        playHead.timeInSamples = *playHead.timeInSamples + numSamples;

    return eventsOf (hostMidi);
}

std::vector<BlockDriver::TimedEvent> BlockDriver::run (juce::int64 totalSamples, int blockSize,
                                                       const std::vector<TimedEvent>& input)
{
    std::vector<TimedEvent> output;
    size_t nextInput = 0;
    for (juce::int64 done = 0; done < totalSamples;)
    {
        const int n = (int) std::min<juce::int64> (blockSize, totalSamples - done);
        std::vector<MidiEvent> blockInput;
        // The block's end is exclusive: with blocks of 512, an event at 512 opens the second block
        // at offset 0. Events at or beyond totalSamples are not sent.
        while (nextInput < input.size() && input[nextInput].time < done + n)
        {
            blockInput.push_back (
                { (int) std::max<juce::int64> (0, input[nextInput].time - done), input[nextInput].message });
            ++nextInput;
        }
        for (const auto& e : process (n, blockInput))
            output.push_back ({ done + e.sample, e.message });
        done += n;
    }
    return output;
}

} // namespace olvanto::test
