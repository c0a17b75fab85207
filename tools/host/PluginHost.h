#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace olvanto::host
{
/** Loads the VST3 bundle or VST2 file at path and prepares it for playback. Message thread.
    Answers null and sets error when the file is missing or does not load. */
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& path, double sampleRate, int blockSize,
                                                       juce::String& error);

/** Delivers the messages waiting on the message queue, and those they post in turn, for at most the given
    time. Message thread. Lets a plug-in's asynchronous updates arrive between a host's steps. */
void deliverPendingMessages (int maximumMilliseconds = 200);

/** Runs the message loop for the given time, also while nothing is waiting, so that timers fire and work
    posted meanwhile from other threads arrives. Message thread. */
void runMessageLoopFor (int milliseconds);

/** What a host sees of a plug-in: identity, MIDI, buses and the parameter list, one item a line. */
juce::String describePlugin (juce::AudioPluginInstance& plugin);
} // namespace olvanto::host
