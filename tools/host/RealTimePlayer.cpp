/*
 * Drives a plug-in from a dedicated thread at wall-clock pace, feeding it looped MIDI and counting
 * the blocks and note-ons. The constructor sets the play head and the loop length before it starts
 * the thread, which from then on moves the play head; the destructor ends the thread before
 * detaching it. Other threads follow the progress through the two atomic counters.
 */
#include "tools/host/RealTimePlayer.h"

#include "tools/host/StandardMidiFile.h"

#include <cmath>

namespace olvanto::host
{
namespace
{
constexpr int beatsPerBar = 4;
} // namespace

RealTimePlayer::RealTimePlayer (juce::AudioPluginInstance& pluginToPlay, juce::MidiMessageSequence inputToLoop,
                                const RenderTiming& timingToUse, bool playing)
    : juce::Thread ("olvanto-host audio"), plugin (pluginToPlay), input (std::move (inputToLoop)), timing (timingToUse),
      playHead (timing.sampleRate, timing.bpm)
{
    playHead.playing = playing;
    const auto quarters = lengthInQuarters (input, timing.bpm, timing.sampleRate);
    // An input ending at quarter 17 gives ceil (4.25) = 5 bars; an empty one still loops over one
    // bar.
    const auto bars = juce::jmax (1.0, std::ceil (quarters / beatsPerBar));
    loopSamples = (juce::int64) std::llround (bars * beatsPerBar * timing.sampleRate * 60.0 / timing.bpm);
    plugin.setPlayHead (&playHead);
    startThread (juce::Thread::Priority::high);
}

RealTimePlayer::~RealTimePlayer()
{
    stopThread (2000);
    plugin.setPlayHead (nullptr);
}

void RealTimePlayer::run()
{
    const int channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> audio (channels, timing.blockSize);
    juce::MidiBuffer midi;
    const double blockMs = 1000.0 * timing.blockSize / timing.sampleRate;
    const auto start = juce::Time::getMillisecondCounterHiRes();

    for (juce::int64 block = 0; ! threadShouldExit(); ++block)
    {
        // Counted from the start rather than from the previous block, so waiting errors do not add
        // up; a late thread plays blocks without waiting until it has caught up.
        const auto due = start + (double) block * blockMs;
        const auto now = juce::Time::getMillisecondCounterHiRes();
        if (due > now)
            wait ((int) std::ceil (due - now));
        if (threadShouldExit())
            break;

        midi.clear();
        addInputFor (midi);
        audio.clear();
        plugin.processBlock (audio, midi);
        for (const auto metadata : midi)
            if (metadata.getMessage().isNoteOn())
                ++noteOns;
        ++blocks;
        // A standing transport still gets blocks, but its time stays at 0.
        if (playHead.playing)
            playHead.timeInSamples += timing.blockSize;
    }
}

void RealTimePlayer::addInputFor (juce::MidiBuffer& midi) const
{
    if (! playHead.playing || input.getNumEvents() == 0 || loopSamples <= 0)
        return;
    const auto blockStart = playHead.timeInSamples;
    const auto loopStart = blockStart - blockStart % loopSamples;
    for (const auto* holder : input)
    {
        // The loop's next turn may begin inside this block.
        for (const auto offset : { loopStart, loopStart + loopSamples })
        {
            // With a 96000-sample loop and a 512-sample block at 95744, an event at 100 falls due
            // at 96100 in the next turn, offset 356.
            const auto time = offset + (juce::int64) holder->message.getTimeStamp();
            if (time >= blockStart && time < blockStart + timing.blockSize)
                midi.addEvent (holder->message, (int) (time - blockStart));
        }
    }
}
} // namespace olvanto::host
