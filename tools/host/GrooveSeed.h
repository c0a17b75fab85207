#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace olvanto::host
{
/** The groove seed in the plug-in's saved state, when its state is the framework's binary XML with a
    "grooveSeed" attribute. Message thread. */
std::optional<juce::int64> grooveSeedOf (juce::AudioPluginInstance& plugin);

/** Sets the groove seed through the plug-in's saved state: takes the state, changes its "grooveSeed"
    attribute and hands the state back. Sets error and answers false when the state has no seed.
    Message thread. */
bool setGrooveSeed (juce::AudioPluginInstance& plugin, juce::int64 seed, juce::String& error);
} // namespace olvanto::host
