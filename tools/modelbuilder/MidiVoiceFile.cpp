/*
 * Converts between MIDI files and a list of note events whose positions are counted in steps, four
 * to a quarter note. Reading merges the notes of all tracks and drops their channels; writing puts
 * them on one track and one given channel.
 */
#include "tools/modelbuilder/MidiVoiceFile.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace olvanto::modelbuilder
{
namespace
{
constexpr int writtenTicksPerQuarter = 96;
constexpr int stepsPerQuarter = 4;
} // namespace

std::optional<VoiceTrack> readMidiVoice (const std::string& path)
{
    juce::FileInputStream in { juce::File { juce::String { path } } };
    juce::MidiFile file;
    if (! in.openedOk() || ! file.readFrom (in, true))
        return std::nullopt;

    const int ticksPerQuarter = file.getTimeFormat();
    // A positive time format is ticks per quarter note. A negative one means SMPTE time, which has
    // no fixed relation to steps, so such files are refused.
    if (ticksPerQuarter <= 0)
        return std::nullopt;
    // At 480 ticks per quarter a step is 120 ticks, so an event at tick 300 lands at 2.5.
    const double ticksPerStep = ticksPerQuarter / static_cast<double> (stepsPerQuarter);

    VoiceTrack voice;
    double end = 0.0;
    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        const auto* track = file.getTrack (t);
        end = std::max (end, track->getEndTime());
        for (const auto* holder : *track)
        {
            const auto& message = holder->message;
            if (! message.isNoteOnOrOff())
                continue;
            voice.events.push_back ({ message.getTimeStamp() / ticksPerStep, message.isNoteOn(),
                                      message.getNoteNumber(), static_cast<int> (message.getVelocity()) });
        }
    }
    // Tracks are merged by time; within a track the file's order of equal times is kept.
    std::stable_sort (voice.events.begin(), voice.events.end(),
                      [] (const NoteEvent& a, const NoteEvent& b) { return a.position < b.position; });
    // The small tolerance keeps a rounding error just above a whole step from adding another,
    // while 16.5 still becomes 17.
    voice.lengthInSteps = static_cast<int> (std::ceil (end / ticksPerStep - 1.0e-9));
    for (const auto& e : voice.events)
        voice.lengthInSteps = std::max (voice.lengthInSteps, static_cast<int> (std::ceil (e.position - 1.0e-9)));
    return voice;
}

bool writeMidiVoice (const VoiceTrack& voice, int channel, const std::string& path)
{
    const double ticksPerStep = writtenTicksPerQuarter / static_cast<double> (stepsPerQuarter);
    juce::MidiMessageSequence track;
    for (const auto& e : voice.events)
    {
        const auto ticks = std::round (e.position * ticksPerStep);
        auto message = e.noteOn ? juce::MidiMessage::noteOn (channel, e.note, static_cast<juce::uint8> (e.velocity))
                                : juce::MidiMessage::noteOff (channel, e.note);
        message.setTimeStamp (ticks);
        track.addEvent (message);
    }
    // The end marker carries the length, so silence after the last note survives: 32 steps are
    // written as tick 768 and read back as 32.
    auto end = juce::MidiMessage::endOfTrack();
    end.setTimeStamp (voice.lengthInSteps * ticksPerStep);
    track.addEvent (end);

    juce::MidiFile file;
    file.setTicksPerQuarterNote (writtenTicksPerQuarter);
    file.addTrack (track);

    const juce::File target { juce::String { path } };
    target.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, so the old one has to go first.
    target.deleteFile();
    juce::FileOutputStream out (target);
    // Output is buffered, so a failed write may show only after the flush; the status is read last
    // for that reason.
    return out.openedOk() && file.writeTo (out, 1) && (out.flush(), out.getStatus().wasOk());
}
} // namespace olvanto::modelbuilder
