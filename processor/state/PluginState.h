#pragma once

#include "processor/state/StateBlobLayout.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>

/** The root properties that the saved state adds to the parameter tree. */
namespace IDs
{
extern const juce::Identifier stateVersion;
extern const juce::Identifier modelFile;
extern const juce::Identifier grooveSeed;
extern const juce::Identifier scaleRoot;
extern const juce::Identifier scaleMask;
} // namespace IDs

/** The largest state blob setStateInformation reads. A real state is a few kilobytes; anything far
    larger is not ours and is refused before parsing. A restored state keeps only this plug-in's own
    parameters, so whatever it saves afterwards stays a few kilobytes and reads back. */
inline constexpr int maxStateBlobBytes = 1 << 20;

/** The models of versions 1 and 2, which stored the model as an index into this list. */
extern const std::array<const char*, 30> oldModelNames;

/** Sets "value" of the first "PARAM" child whose "id" is paramId, appending such a child when there is none. */
void setParamValueInState (juce::ValueTree& state, const juce::String& paramId, int value);
