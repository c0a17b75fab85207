#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

namespace olvanto::host
{
/** The output files' resolution. */
inline constexpr int outputTicksPerQuarter = 960;

/** Reads a Standard MIDI File. Sets error and answers false when it is missing or not readable. */
bool readMidiFile (const juce::File& file, juce::MidiFile& result, juce::String& error);

/** The tempo the file starts with, when it has a tempo event. */
std::optional<double> firstTempoOf (const juce::MidiFile& file);

/** Every channel event of every track (meta events left out), merged in time order, with timestamps in
    samples at the given tempo: a tick-based file keeps its musical positions (its own tempo events play no
    part), a time-code file keeps its times. */
juce::MidiMessageSequence eventsInSamples (const juce::MidiFile& file, double bpm, double sampleRate);

/** Where the last event of a sequence timed in samples lies, in quarter notes (0 for none). */
double lengthInQuarters (const juce::MidiMessageSequence& eventsInSamples, double bpm, double sampleRate);

/** A one-track file at outputTicksPerQuarter with the tempo and a 4/4 time signature at its start, then the
    events (timestamps in samples) at their nearest ticks. */
juce::MidiFile midiFileOf (const juce::MidiMessageSequence& eventsInSamples, double bpm, double sampleRate);

/** Writes the file, replacing an existing one. Sets error and answers false when it cannot. */
bool writeMidiFile (const juce::MidiFile& midi, const juce::File& file, juce::String& error);
} // namespace olvanto::host
