#pragma once

#include "processor/history/NoteHistory.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** Name of the file the MIDI export writes. */
inline constexpr const char* midiExportFileName = "vorn_olvanto_export.mid";

/** One-track MIDI file (480 ticks per quarter note, 120 per step) of the notes that start in [from, to),
    timed from `from`; held notes end at `to`. Any thread. */
juce::MidiFile buildMidiFile (const std::vector<NoteHistory::Note>& notes, double from, double to,
                              const juce::String& trackName);

/** The folder the export file goes into: the temporary folder where it belongs to this user alone, else
    (a temporary folder shared by all users, like /tmp) a folder inside it that only this user may enter,
    created on first use. Answers a non-existent file when no safe folder can be had. Message thread. */
juce::File getMidiExportFolder();
