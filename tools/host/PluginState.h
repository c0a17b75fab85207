#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace olvanto::host
{
/** The plug-in's own saved state, the bytes its getStateInformation writes, taken out of its format's wrapping:
    the VST2 chunk, or the component state a VST3 host keeps (without what the VST3 wrapper appends). Empty when
    the plug-in gives none. Message thread. */
juce::MemoryBlock getOwnState (juce::AudioPluginInstance& plugin);

/** Hands a state of the plug-in's own to it through its format's wrapping. Answers false when the format gives it
    no place. Message thread. */
bool setOwnState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state);

/** Writes the plug-in's own state to file, replacing it. The file holds the same bytes whichever format wrote it,
    so a state saved through one format restores through the other. Sets error and answers false on failure.
    Message thread. */
bool savePluginState (juce::AudioPluginInstance& plugin, const juce::File& file, juce::String& error);

/** Restores a state written by savePluginState into the plug-in. Sets error and answers false when the file
    cannot be read or holds no saved state; what a readable state holds is for the plug-in to judge.
    Message thread. */
bool restorePluginState (juce::AudioPluginInstance& plugin, const juce::File& file, juce::String& error);
} // namespace olvanto::host
