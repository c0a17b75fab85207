#pragma once

#include <juce_core/juce_core.h>

#include <vector>

class OlvantoAudioProcessor;
struct ModelInfo;

/** The answers of the editor's native functions that need no window, built from the processor and the
    arguments exactly as the page sent them. Every one answers; none throws, whatever the arguments.
    Message thread.
*/
namespace NativeFunctions
{
using Arguments = juce::Array<juce::var>;

/** {"productVersion": the plug-in's version text}. */
juce::var getProductInfo();

/** One {"name", "input", "output", "acidStyle"} per catalog entry, in catalog order. */
juce::var initModels (const std::vector<ModelInfo>& models);

/** {"root", "mask"} as the processor holds them now. */
juce::var createScaleObject (const OlvantoAudioProcessor& processor);

/** The 38 table scales, each {"name", "mask"} with the root-relative mask. */
juce::var getScales();

/** Opens the address (first argument) in the default browser; a result object. */
juce::var openURL (const Arguments& args);

/** Stores the value (second argument) under the key (first) in the product's settings; a result object. */
juce::var saveSetting (const juce::String& settingsName, const Arguments& args);

/** Looks the key (first argument) up in the product's settings; a result object with "value" when found. */
juce::var loadSetting (const juce::String& settingsName, const Arguments& args);

/** With root and mask given, sets the processor's scale (it normalises both); answers the scale now held. */
juce::var setScale (OlvantoAudioProcessor& processor, const Arguments& args);

/** Asks the audio thread for a new groove at its next block; answers true. */
juce::var newGroove (OlvantoAudioProcessor& processor);
} // namespace NativeFunctions
