#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <utility>
#include <vector>

namespace olvanto::host
{
/** The transport of a render. */
struct RenderTiming
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    double bpm = 120.0;
    int bars = 4;
};

/** Plays the plug-in from time 0 for timing.bars bars of 4/4 with a moving, playing play head, in blocks
    of timing.blockSize samples, handing it the input (timestamps in samples) block by block; then stops
    the transport for one more block, so that notes still sounding are ended. Answers the plug-in's MIDI
    output with timestamps in samples. The plug-in must be prepared for the rate and block size.
    Message thread (a render plays the part of the host's audio thread there). */
juce::MidiMessageSequence renderBlocks (juce::AudioPluginInstance& plugin, const juce::MidiMessageSequence& input,
                                        const RenderTiming& timing);

/** The tempo to play at: the one asked for, else the input file's first tempo, else 120 BPM; kept within
    1..999 BPM. */
double chooseTempo (std::optional<double> requested, const juce::MidiFile* input);

/** Reads the input file when one is given and sets the transport to play it: the rate and block size asked
    for and the tempo chooseTempo picks (the bars are left as they are); input gets the file's events in
    samples at that tempo. Sets error and answers false when the file cannot be read. Message thread. */
bool readTimedInput (const std::optional<juce::File>& file, double sampleRate, int blockSize, std::optional<double> bpm,
                     RenderTiming& timing, juce::MidiMessageSequence& input, juce::String& error);

/** Lets parameter changes reach the plug-in before the transport starts, as a host's idle time would.
    Message thread. */
void settleParameterChanges (juce::AudioPluginInstance& plugin, const RenderTiming& timing);

/** Chooses the model by display name (none when empty), sets the parameters by ID to plain values in order
    and then the groove seed, letting each settle before the next. Sets error and answers false at the first
    that fails. Message thread. */
bool applyPluginSettings (juce::AudioPluginInstance& plugin, const juce::String& model,
                          const std::vector<std::pair<juce::String, double>>& parameters,
                          std::optional<juce::int64> seed, const RenderTiming& timing, juce::String& error);

/** Everything `olvanto-host render` is asked to do. */
struct RenderRequest
{
    juce::File plugin;
    /** The Standard MIDI File fed to the plug-in; none feeds nothing. */
    std::optional<juce::File> input;
    juce::File output;
    /** Unset: the input's first tempo, else 120. */
    std::optional<double> bpm;
    double sampleRate = 48000.0;
    int blockSize = 512;
    /** Unset: the input's length in whole bars (at least one), or four bars without input. */
    std::optional<int> bars;
    /** The model's display name; empty keeps the plug-in's first model. */
    juce::String model;
    /** Parameter IDs with plain values, set in this order after the model. */
    std::vector<std::pair<juce::String, double>> parameters;
    std::optional<juce::int64> seed;
    /** A state saved earlier (savePluginState) restored before the model, parameters and seed are set. */
    std::optional<juce::File> restoreState;
    /** Where to save the plug-in's state once everything is set, just before the render plays. */
    std::optional<juce::File> saveState;
};

/** What a render produced. */
struct RenderOutcome
{
    bool succeeded = false;
    /** One line, when the render failed. */
    juce::String error;
    juce::String format;
    /** The model choice and the groove seed the render played with, as the plug-in reports them. */
    juce::String model;
    std::optional<juce::int64> seed;
    RenderTiming timing;
    /** The plug-in's output, timestamps in samples. */
    juce::MidiMessageSequence output;
};

/** Loads the plug-in, selects the model, sets the parameters and the groove seed, renders the input and
    writes the output file. Message thread. */
RenderOutcome render (const RenderRequest& request);

/** A short account of a render: timing, notes per channel and the first events. */
juce::String summariseRender (const RenderOutcome& outcome);
} // namespace olvanto::host
