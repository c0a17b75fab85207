#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <tuple>
#include <vector>

namespace olvanto::test
{
/** What a render played, without velocities (they come from a stream no seed or state holds):
    (time in samples, channel, note, on) for every note-on and note-off in order. */
using RenderedNotes = std::vector<std::tuple<juce::int64, int, int, bool>>;

inline RenderedNotes renderedNotesOf (const juce::MidiMessageSequence& output)
{
    RenderedNotes notes;
    for (const auto* event : output)
        if (event->message.isNoteOnOrOff())
            notes.emplace_back ((juce::int64) event->message.getTimeStamp(), event->message.getChannel(),
                                event->message.getNoteNumber(), event->message.isNoteOn());
    return notes;
}
} // namespace olvanto::test
