#pragma once

#include "tools/host/Render.h"
#include "tools/host/RenderPlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace olvanto::host
{
/** Plays the plug-in block by block at the pace of the clock on a thread of its own, as a host's audio
    thread would, the input (timestamps in samples) looped over its whole bars. The plug-in must be
    prepared for the timing's rate and block size and outlive the player. Built and destroyed on the
    message thread; the counts may be read on any thread. */
class RealTimePlayer : private juce::Thread
{
public:
    /** Starts playing at once; `playing` says whether the transport runs or stands at its start. */
    RealTimePlayer (juce::AudioPluginInstance& pluginToPlay, juce::MidiMessageSequence inputToLoop,
                    const RenderTiming& timingToUse, bool playing);

    /** Stops the thread and takes the play head away from the plug-in. */
    ~RealTimePlayer() override;

    /** The blocks played so far. */
    int getBlocks() const noexcept { return blocks.load(); }
    /** The note-ons the plug-in has sent so far. */
    int getNoteOns() const noexcept { return noteOns.load(); }

private:
    void run() override;
    void addInputFor (juce::MidiBuffer& midi) const;

    juce::AudioPluginInstance& plugin;
    const juce::MidiMessageSequence input;
    const RenderTiming timing;
    RenderPlayHead playHead;
    juce::int64 loopSamples = 0;
    std::atomic<int> blocks { 0 };
    std::atomic<int> noteOns { 0 };
};
} // namespace olvanto::host
