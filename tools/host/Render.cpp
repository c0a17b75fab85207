/*
 * Renders MIDI through a plug-in offline and writes what it plays to a MIDI file. A request is
 * checked and its input converted to sample times, then the plug-in is loaded, restored, set up
 * and optionally saved before the transport runs. Timing is settled before loading, since the
 * input positions, the bar count and the plug-in's preparation depend on it. Blocks run back to
 * back on the calling thread, with the play head as the clock the plug-in sees. A failing step
 * ends the render with an error text.
 */
#include "tools/host/Render.h"

#include "tools/host/GrooveSeed.h"
#include "tools/host/HostedParameters.h"
#include "tools/host/PluginHost.h"
#include "tools/host/PluginState.h"
#include "tools/host/RenderPlayHead.h"
#include "tools/host/StandardMidiFile.h"

#include <cmath>
#include <map>

namespace olvanto::host
{
namespace
{
constexpr int beatsPerBar = 4;
constexpr int defaultBars = 4;
constexpr double defaultBpm = 120.0;
// Bounds both a requested bar count, which is refused beyond it, and a length taken from the
// input, which is cut to it.
constexpr int maxBars = 10000;
constexpr int eventsInSummary = 8;

juce::int64 samplesForBars (const RenderTiming& timing, int bars)
{
    // Four bars at 120 BPM and 48 kHz are 16 quarters of 24000 samples, 384000 in all.
    return (juce::int64) std::llround ((double) bars * beatsPerBar * timing.sampleRate * 60.0 / timing.bpm);
}

RenderOutcome failure (juce::String error)
{
    RenderOutcome outcome;
    outcome.error = std::move (error);
    return outcome;
}

/** "bar:beat:tick", counted from 1:1:000, at outputTicksPerQuarter ticks a beat. */
juce::String musicalPosition (double samples, const RenderTiming& timing)
{
    // Rounded to a tick before it is split, so a position a hair before a beat shows as that beat
    // and not as tick 960. At 120 BPM and 48 kHz, sample 36000 is tick 1440, shown as 1:2:480.
    const auto ticks = (juce::int64) std::llround (samples / (timing.sampleRate * 60.0 / timing.bpm)
                                                   * outputTicksPerQuarter);
    const auto beats = ticks / outputTicksPerQuarter;
    return juce::String (beats / beatsPerBar + 1) + ":" + juce::String (beats % beatsPerBar + 1) + ":"
           + juce::String (ticks % outputTicksPerQuarter).paddedLeft ('0', 3);
}

/** The output without the notes that start at or after the end of the rendered bars, and without their
    note-offs. A step that falls on the end is still served when the blocks divide the bars evenly (a
    boundary on the first sample of a block is reported by the block before), but it belongs to the bar
    after the render. */
juce::MidiMessageSequence withoutNotesFromTheEnd (const juce::MidiMessageSequence& output, double endSample,
                                                  const RenderTiming& timing)
{
    // Half an output tick of tolerance, 12.5 samples at 120 BPM and 48 kHz: a note-on that close
    // before the end would be rounded onto the end tick in the written file.
    const double halfTick = timing.sampleRate * 60.0 / timing.bpm / outputTicksPerQuarter / 2.0;
    std::map<std::pair<int, int>, int> droppedNoteOns;
    juce::MidiMessageSequence kept;
    for (const auto* holder : output)
    {
        const auto& m = holder->message;
        const auto key = std::make_pair (m.getChannel(), m.getNoteNumber());
        if (m.isNoteOn() && m.getTimeStamp() >= endSample - halfTick)
        {
            // Counted per channel and note, so that two dropped starts of the same note also take
            // two note-offs with them.
            ++droppedNoteOns[key];
            continue;
        }
        // A note-off with no dropped start outstanding is kept, even past the end, so notes begun
        // inside the bars can keep their ending.
        if (m.isNoteOff() && droppedNoteOns[key] > 0)
        {
            --droppedNoteOns[key];
            continue;
        }
        kept.addEvent (m);
    }
    return kept;
}

juce::String describeEvent (const juce::MidiMessage& m)
{
    // JUCE counts a note-on with velocity 0 as a note-off, so such an event is described by the
    // next branch.
    if (m.isNoteOn())
        return "ch " + juce::String (m.getChannel()) + " note on " + juce::String (m.getNoteNumber()) + " vel "
               + juce::String (m.getVelocity());
    if (m.isNoteOff())
        return "ch " + juce::String (m.getChannel()) + " note off " + juce::String (m.getNoteNumber());
    return m.getDescription();
}
} // namespace

juce::MidiMessageSequence renderBlocks (juce::AudioPluginInstance& plugin, const juce::MidiMessageSequence& input,
                                        const RenderTiming& timing)
{
    RenderPlayHead playHead (timing.sampleRate, timing.bpm);
    plugin.setPlayHead (&playHead);

    const int channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> audio (channels, timing.blockSize);
    juce::MidiBuffer midi;
    juce::MidiMessageSequence output;

    const auto playedSamples = samplesForBars (timing, timing.bars);
    // Carried over between blocks, so an input event is handed over at most once; this relies on
    // the input being in time order.
    int nextInput = 0;
    auto runBlock = [&] (int numSamples)
    {
        const auto blockStart = playHead.timeInSamples;
        midi.clear();
        for (; nextInput < input.getNumEvents(); ++nextInput)
        {
            const auto& message = input.getEventPointer (nextInput)->message;
            const auto time = (juce::int64) message.getTimeStamp();
            // Events due at or after the block's end wait for a later block; the stopped block
            // takes none, so events from the end of the bars on are not played.
            if (time >= blockStart + numSamples || ! playHead.playing)
                break;
            midi.addEvent (message, (int) juce::jmax<juce::int64> (0, time - blockStart));
        }

        audio.setSize (channels, numSamples, false, false, true);
        audio.clear();
        plugin.processBlock (audio, midi);

        for (const auto metadata : midi)
        {
            // The plug-in answers in the buffer that carried its input, so whatever it leaves
            // there counts as output, input events passed through included.
            auto message = metadata.getMessage();
            message.setTimeStamp ((double) (blockStart + metadata.samplePosition));
            output.addEvent (message);
        }
    };

    playHead.playing = true;
    while (playHead.timeInSamples < playedSamples)
    {
        // The last block is shortened to end exactly on the bars: one bar at 120 BPM and 48 kHz is
        // 96000 samples, 187 blocks of 512 and one of 256.
        const int n = (int) juce::jmin<juce::int64> (timing.blockSize, playedSamples - playHead.timeInSamples);
        runBlock (n);
        playHead.timeInSamples += n;
    }

    // The stop: the plug-in ends what still sounds in the first block without a playing transport.
    playHead.playing = false;
    runBlock (timing.blockSize);

    plugin.setPlayHead (nullptr);
    return output;
}

/** Lets the parameter changes reach the plug-in before the transport starts, as a host's idle time would:
    a hosted VST3 plug-in takes them in its next blocks and its controller from a timer on the message
    thread, and a changed model is loaded from there. */
void settleParameterChanges (juce::AudioPluginInstance& plugin, const RenderTiming& timing)
{
    const int channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> audio (channels, timing.blockSize);
    juce::MidiBuffer midi;
    // Blocks and message loop turns alternate, so a change that one side passes on can reach the
    // other in a later round. The MIDI output of these blocks is discarded.
    for (int round = 0; round < 4; ++round)
    {
        audio.clear();
        midi.clear();
        plugin.processBlock (audio, midi);
        runMessageLoopFor (25);
    }
}

double chooseTempo (std::optional<double> requested, const juce::MidiFile* input)
{
    const auto fromInput = input != nullptr ? firstTempoOf (*input) : std::nullopt;
    // The limit matters for a file's tempo, which may lie outside the range: 1200 BPM in the file
    // plays at 999.
    return juce::jlimit (1.0, 999.0, requested.value_or (fromInput.value_or (defaultBpm)));
}

bool readTimedInput (const std::optional<juce::File>& file, double sampleRate, int blockSize, std::optional<double> bpm,
                     RenderTiming& timing, juce::MidiMessageSequence& input, juce::String& error)
{
    juce::MidiFile inputFile;
    if (file && ! readMidiFile (*file, inputFile, error))
        return false;

    timing.sampleRate = sampleRate;
    timing.blockSize = blockSize;
    // The tempo comes before the conversion, because a tick-based event's sample position depends
    // on it.
    timing.bpm = chooseTempo (bpm, file ? &inputFile : nullptr);
    if (file)
        input = eventsInSamples (inputFile, timing.bpm, timing.sampleRate);
    return true;
}

bool applyPluginSettings (juce::AudioPluginInstance& plugin, const juce::String& model,
                          const std::vector<std::pair<juce::String, double>>& parameters,
                          std::optional<juce::int64> seed, const RenderTiming& timing, juce::String& error)
{
    // Each step settles before the next, so that the model's defaults land before the parameters set after
    // them, and the state that carries the seed holds both.
    if (model.isNotEmpty())
    {
        if (! selectModelByName (plugin, model, error))
            return false;
        settleParameterChanges (plugin, timing);
    }

    if (! parameters.empty())
    {
        // Stops at the first refusal; what was set before it stays set in the plug-in.
        for (const auto& [id, value] : parameters)
            if (! setPlainParameter (plugin, id, value, error))
                return false;
        settleParameterChanges (plugin, timing);
    }

    if (seed)
    {
        if (! setGrooveSeed (plugin, *seed, error))
            return false;
        settleParameterChanges (plugin, timing);
    }
    return true;
}

RenderOutcome render (const RenderRequest& request)
{
    // Tested as a negated range, so that a NaN, which fails both comparisons, is refused as well.
    if (! (request.sampleRate >= 8000.0 && request.sampleRate <= 768000.0))
        return failure ("sample rate " + juce::String (request.sampleRate) + " is outside 8000..768000");
    if (request.blockSize < 1 || request.blockSize > 65536)
        return failure ("block size " + juce::String (request.blockSize) + " is outside 1..65536");
    if (request.bpm && ! (*request.bpm >= 1.0 && *request.bpm <= 999.0))
        return failure ("tempo " + juce::String (*request.bpm) + " is outside 1..999 BPM");
    if (request.bars && (*request.bars < 1 || *request.bars > maxBars))
        return failure ("bar count " + juce::String (*request.bars) + " is outside 1.." + juce::String (maxBars));

    juce::String error;
    RenderTiming timing;
    juce::MidiMessageSequence input;
    if (! readTimedInput (request.input, request.sampleRate, request.blockSize, request.bpm, timing, input, error))
        return failure (error);

    // A last event at quarter 17 makes 4.25 bars, rendered as 5; an input without events still
    // renders one bar.
    if (request.bars)
        timing.bars = *request.bars;
    else if (request.input)
        timing.bars = juce::jlimit (
            1, maxBars, (int) std::ceil (lengthInQuarters (input, timing.bpm, timing.sampleRate) / beatsPerBar));
    else
        timing.bars = defaultBars;

    auto plugin = loadPlugin (request.plugin, timing.sampleRate, timing.blockSize, error);
    if (plugin == nullptr)
        return failure (error);
    deliverPendingMessages();

    // The model first: choosing one writes its default settings into the parameters set after it.
    if (request.restoreState)
    {
        // Restored before the request's own settings, which therefore win over what the state
        // holds.
        if (! restorePluginState (*plugin, *request.restoreState, error))
            return failure (error);
        settleParameterChanges (*plugin, timing);
    }

    if (! applyPluginSettings (*plugin, request.model, request.parameters, request.seed, timing, error))
        return failure (error);

    // Saved before the transport runs, so the file does not depend on what playing does to the
    // plug-in's state.
    if (request.saveState && ! savePluginState (*plugin, *request.saveState, error))
        return failure (error);

    RenderOutcome outcome;
    outcome.format = plugin->getPluginDescription().pluginFormatName;
    outcome.model = plugin->getParameters()[0]->getCurrentValueAsText();
    outcome.seed = grooveSeedOf (*plugin);
    outcome.timing = timing;
    // The render and the cut use the same rounded bar length, so both agree on the end sample.
    outcome.output = withoutNotesFromTheEnd (renderBlocks (*plugin, input, timing),
                                             (double) samplesForBars (timing, timing.bars), timing);
    plugin->releaseResources();

    if (! writeMidiFile (midiFileOf (outcome.output, timing.bpm, timing.sampleRate), request.output, error))
        return failure (error);
    outcome.succeeded = true;
    return outcome;
}

juce::String summariseRender (const RenderOutcome& outcome)
{
    const auto& timing = outcome.timing;
    // An ordered map, so the channels are listed in ascending order and those without notes are
    // left out.
    std::map<int, int> notesPerChannel;
    int notes = 0;
    for (const auto* holder : outcome.output)
    {
        if (holder->message.isNoteOn())
        {
            ++notesPerChannel[holder->message.getChannel()];
            ++notes;
        }
    }

    juce::String text;
    text << "rendered " << timing.bars << (timing.bars == 1 ? " bar" : " bars") << " at " << timing.bpm << " BPM, "
         << timing.sampleRate << " Hz, " << timing.blockSize << "-sample blocks (" << outcome.format << ")\n";
    text << "model: " << outcome.model;
    if (outcome.seed)
        text << ", groove seed " << *outcome.seed;
    text << "\n"
         << "notes: " << notes << "\n";
    for (const auto& [channel, count] : notesPerChannel)
        text << "  channel " << channel << ": " << count << "\n";

    text << "first events:" << (outcome.output.getNumEvents() == 0 ? " none" : "") << "\n";
    for (int i = 0; i < juce::jmin (eventsInSummary, outcome.output.getNumEvents()); ++i)
    {
        const auto& message = outcome.output.getEventPointer (i)->message;
        text << "  " << musicalPosition (message.getTimeStamp(), timing) << "  " << describeEvent (message) << "\n";
    }
    return text;
}
} // namespace olvanto::host
