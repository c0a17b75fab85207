#pragma once

#include <string>
#include <vector>

namespace olvanto::modelbuilder
{
/** One note event of a voice, at its position in 16th steps from the start of the song. */
struct NoteEvent
{
    double position = 0.0;
    bool noteOn = false; ///< a note-on with a velocity above 0; anything else ends the note
    int note = 0;
    int velocity = 0;
};

/** One voice of a song on the 16th grid: its note events in time order (events at the same position in the
    order they were played) and the length of the song in steps. */
struct VoiceTrack
{
    std::vector<NoteEvent> events;
    int lengthInSteps = 0;

    /** Appends a note as its note-on and note-off; call addNote in time order, then finish(). */
    VoiceTrack& addNote (double start, double length, int note, int velocity);
    /** Sorts the events by position, keeping the order of equal positions, with note-offs before note-ons
        there (a note that ends where the next begins is released first). Extends the length to cover them. */
    void finish();
};

/** A training pair: what the plug-in hears and what it should answer, on one grid, with an optional style
    (a version-2 model keeps a table of what the pairs of each style answer). */
struct TrainingPair
{
    VoiceTrack input;
    VoiceTrack output;
    std::string style;
};
} // namespace olvanto::modelbuilder
