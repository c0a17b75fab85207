#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace olvanto::test
{
/** Writes a Standard MIDI File of `bars` bars with a kick (note 36, channel 10) on every quarter note, each an
    eighth long, at 480 ticks a quarter: an input every drum model answers. Answers whether it was written. */
inline bool writeKickGroove (const juce::File& file, int bars)
{
    juce::MidiMessageSequence track;
    for (int quarter = 0; quarter < 4 * bars; ++quarter)
    {
        track.addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100), quarter * 480.0);
        track.addEvent (juce::MidiMessage::noteOff (10, 36), quarter * 480.0 + 240.0);
    }
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (track);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && midi.writeTo (stream);
}
} // namespace olvanto::test
