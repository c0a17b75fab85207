#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace olvanto::host
{
/** Chooses the model whose display name is given among the "model" parameter's choices. A VST2 host sees
    at most 24 bytes of a choice's text, so a choice that shows the name cut to that length matches too.
    Sets error and answers false for a name that is no choice, or more than one. Message thread. */
bool selectModelByName (juce::AudioPluginInstance& plugin, const juce::String& name, juce::String& error);

/** The "model" parameter's choices as the host shows them. Message thread; for a VST2 plug-in, which
    tells a host nothing of a parameter's steps, this moves the parameter through its range and back. */
juce::StringArray modelChoicesOf (juce::AudioPluginInstance& plugin);

/** Sets the parameter with the given ID to a plain value (the number itself, a choice's index, 0 or 1 for
    a switch). Sets error and answers false for an unknown ID, a value out of its range or a fraction for a
    stepped parameter. Message thread. */
bool setPlainParameter (juce::AudioPluginInstance& plugin, const juce::String& id, double plainValue,
                        juce::String& error);

/** The place in the plug-in's parameter list of the parameter this host knows by that ID, or -1. */
int knownParameterIndex (const juce::String& id);

/** Reads the parameter with the given ID as the host sees it, as a plain value (the inverse of
    setPlainParameter). Sets error and answers false for an unknown ID. Message thread. */
bool getPlainParameter (juce::AudioPluginInstance& plugin, const juce::String& id, double& plainValue,
                        juce::String& error);

/** Checks that the plug-in has the parameters, in the order and with the names, this host addresses by
    ID. Sets error and answers false otherwise. */
bool hasKnownParameterLayout (juce::AudioPluginInstance& plugin, juce::String& error);
} // namespace olvanto::host
