#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace olvanto::host
{
/** How long and from which seed a stress run plays. */
struct StressOptions
{
    int blocks = 1800; ///< spread over six sample rates from 22050 to 192000
    juce::int64 seed = 1;
};

/** What a stress run saw. It passed when faults is empty. */
struct StressReport
{
    juce::StringArray faults;
    int blocks = 0;
    int stops = 0;
    int noteOns = 0;
    int modelChanges = 0;
    int stateRoundTrips = 0;
};

/** Plays the plug-in the way a busy host does, all at once: on an audio thread, blocks of 1 to 8192 samples
    at sample rates from 22050 to 192000 with tempo changes, loops back in time (also before the timeline's
    start), a start or stop every few blocks and random input; on a second thread, every parameter automated
    at random; on the calling (message) thread, model changes and state saved and restored in between.
    Checks every output event: notes only on channel 10 or 1 with note numbers 0..127, events inside their
    block, and after every stop no note left sounding. Message thread. */
StressReport stressPlugin (juce::AudioPluginInstance& plugin, const StressOptions& options);
} // namespace olvanto::host
