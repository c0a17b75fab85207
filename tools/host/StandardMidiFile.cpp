/*
 * Converts between Standard MIDI Files and event sequences timed in samples, in both directions at
 * one constant tempo. Reading merges the tracks and drops their meta events, so the tempo is asked
 * for separately and passed back in; writing puts the given tempo at the start of a single track.
 * Both directions share one samples-per-quarter rule, which keeps musical positions the same
 * across input and output to within rounding.
 */
#include "tools/host/StandardMidiFile.h"

#include <cmath>

namespace olvanto::host
{
namespace
{
double samplesPerQuarter (double bpm, double sampleRate)
{
    return sampleRate * 60.0 / bpm;
}
} // namespace

bool readMidiFile (const juce::File& file, juce::MidiFile& result, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "no MIDI file at " + file.getFullPathName();
        return false;
    }

    juce::FileInputStream stream (file);
    result.clear();
    if (! stream.openedOk() || ! result.readFrom (stream, true))
    {
        error = "not a readable Standard MIDI File: " + file.getFullPathName();
        return false;
    }
    return true;
}

std::optional<double> firstTempoOf (const juce::MidiFile& file)
{
    juce::MidiMessageSequence tempos;
    file.findAllTempoEvents (tempos);
    if (tempos.getNumEvents() == 0)
        return std::nullopt;

    const auto secondsPerQuarter = tempos.getEventPointer (0)->message.getTempoSecondsPerQuarterNote();
    // Keeps zero out of the division below; 0.5 seconds a quarter gives 120 BPM.
    if (! (secondsPerQuarter > 0.0))
        return std::nullopt;
    return 60.0 / secondsPerQuarter;
}

juce::MidiMessageSequence eventsInSamples (const juce::MidiFile& file, double bpm, double sampleRate)
{
    const int timeFormat = file.getTimeFormat();
    juce::MidiFile timeCodeFile;
    if (timeFormat <= 0)
    {
        // Time-code files count in frames: their times in seconds are what they mean.
        timeCodeFile = file;
        timeCodeFile.convertTimestampTicksToSeconds();
    }

    juce::MidiMessageSequence result;
    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        const auto& track = timeFormat > 0 ? *file.getTrack (t) : *timeCodeFile.getTrack (t);
        for (const auto* holder : track)
        {
            auto message = holder->message;
            if (message.isMetaEvent())
                continue;

            // At 480 ticks a quarter, 120 BPM and 48 kHz, tick 720 is 1.5 quarters, or sample
            // 36000.
            const double time = timeFormat > 0
                                    ? message.getTimeStamp() / timeFormat * samplesPerQuarter (bpm, sampleRate)
                                    : message.getTimeStamp() * sampleRate;
            // Whole samples, because the block loops truncate timestamps to integers and a value
            // just below one would land a sample early.
            message.setTimeStamp (std::round (time));
            result.addEvent (message);
        }
    }
    return result;
}

double lengthInQuarters (const juce::MidiMessageSequence& events, double bpm, double sampleRate)
{
    if (events.getNumEvents() == 0)
        return 0.0;
    return events.getEndTime() / samplesPerQuarter (bpm, sampleRate);
}

juce::MidiFile midiFileOf (const juce::MidiMessageSequence& events, double bpm, double sampleRate)
{
    juce::MidiMessageSequence track;
    // The event holds whole microseconds a quarter: 120 BPM gives 500000, 140 BPM gives 428571.
    auto tempo = juce::MidiMessage::tempoMetaEvent ((int) std::lround (60'000'000.0 / bpm));
    tempo.setTimeStamp (0.0);
    // Added ahead of the events: addEvent places equal times behind those already present, so both
    // meta events stay first at tick 0.
    track.addEvent (tempo);
    auto meter = juce::MidiMessage::timeSignatureMetaEvent (4, 4);
    meter.setTimeStamp (0.0);
    track.addEvent (meter);

    const double ticksPerSample = outputTicksPerQuarter / samplesPerQuarter (bpm, sampleRate);
    for (const auto* holder : events)
    {
        auto message = holder->message;
        // One tick is 25 samples at 120 BPM and 48 kHz, so sample 36000 becomes tick 1440.
        message.setTimeStamp ((double) std::llround (message.getTimeStamp() * ticksPerSample));
        track.addEvent (message);
    }

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (outputTicksPerQuarter);
    midi.addTrack (track);
    return midi;
}

bool writeMidiFile (const juce::MidiFile& midi, const juce::File& file, juce::String& error)
{
    // Written beside the target first, so a failed write leaves no half file in its place.
    juce::TemporaryFile temporary (file);
    {
        // The inner scope closes the stream, flushing it, before the temporary file replaces the
        // target.
        juce::FileOutputStream stream (temporary.getFile());
        if (! stream.openedOk() || ! midi.writeTo (stream, 1))
        {
            error = "cannot write " + file.getFullPathName();
            return false;
        }
    }
    if (! temporary.overwriteTargetFileWithTemporary())
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }
    return true;
}
} // namespace olvanto::host
