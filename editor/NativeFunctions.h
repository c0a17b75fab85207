#pragma once

#include "processor/scales/PublishedScale.h"

#include <juce_core/juce_core.h>

#include <functional>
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

/** {"root", "mask"} as the processor holds them now, from one reading of its scale. */
juce::var createScaleObject (const OlvantoAudioProcessor& processor);

/** {"root", "mask"} of one reading of a scale. */
juce::var createScaleObject (const PublishedScale::Snapshot& scale);

/** The 38 table scales, each {"name", "mask"} with the root-relative mask. */
juce::var getScales();

/** Hands an address to the system's browser; answers whether the launch was started. */
using AddressLauncher = std::function<bool (const juce::String& address)>;

/** The system's default browser (the framework's launcher). Message thread. */
bool launchInDefaultBrowser (const juce::String& address);

/** Whether an address may be handed to the browser launcher: an http, https or mailto address of
    printable ASCII with none of the characters " $ ` \ (the launcher on Linux runs it through a shell
    inside double quotes, and runs a path to an executable file as a program). Any thread. */
bool isLaunchableAddress (const juce::String& address);

/** Opens the address (first argument) through the launcher when it is launchable; a result object. */
juce::var openURL (const Arguments& args, const AddressLauncher& launch = launchInDefaultBrowser);

/** Stores the value (second argument) under the key (first) in the product's settings; a result object. */
juce::var saveSetting (const juce::String& settingsName, const Arguments& args);

/** Looks the key (first argument) up in the product's settings; a result object with "value" when found. */
juce::var loadSetting (const juce::String& settingsName, const Arguments& args);

/** With root and mask given, sets the processor's scale (it normalises both); answers the scale now held,
    as one reading: its counter belongs to its root and mask. */
PublishedScale::Snapshot setScale (OlvantoAudioProcessor& processor, const Arguments& args);

/** Hands on a key from the page: its name and whether it went down. */
using KeyForwarder = std::function<void (const juce::String& keyName, bool down)>;

/** With key name and type given, forwards the key, down when the type is "down" in any case and up for any
    other text; with fewer arguments forwards nothing. Answers true. */
juce::var forwardKeyEvent (const Arguments& args, const KeyForwarder& forward);

/** Asks the audio thread for a new groove at its next block; answers true. */
juce::var newGroove (OlvantoAudioProcessor& processor);
} // namespace NativeFunctions
