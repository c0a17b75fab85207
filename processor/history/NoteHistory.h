#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <vector>

/** A fixed ring of the most recent notes, written by the audio thread as notes begin and end and read by
    the message thread as consistent copies (live view, MIDI export).

    Each note gets a 64-bit id when it is added; the note with id k lives in slot k mod capacity and is
    valid exactly while ids[k mod capacity] == k. Ids are never reused, so a writer holding a stale id finds
    another id in the slot and leaves the newer note alone.

    One writer thread (audio) and any number of readers. The spin lock is held only for the copy of one
    record or of the two arrays; readers allocate before taking it, so the audio thread never waits for an
    allocation.
*/
class NoteHistory
{
public:
    /** One remembered note, stored by value. */
    struct Note
    {
        double start = 0.0;  ///< note-on position in 16th steps from the start of the host timeline
        double length = 0.0; ///< length in steps; negative (-1) while the note is held
        int note = 0;        ///< MIDI note number
        int velocity = 0;    ///< MIDI velocity
        int channel = 0;     ///< MIDI channel 1..16
        int lane = -1;       ///< drum lane of a generated hit, drum class of an input drum note, else -1
    };

    /** Number of slots in the ring. */
    static constexpr int capacity = 4096;

    /** Message thread: allocates the ring once (all slots empty, first id 1). */
    NoteHistory();

    /** Audio thread: stores the note, overwriting the oldest slot when the ring is full; answers its id. */
    std::uint64_t addNote (const Note& note);

    /** Audio thread: sets the length of note id to max(0, endStep - start). Does nothing (and leaves the
        version alone) when id is 0 or the note's slot has been reused. */
    void finishNote (std::uint64_t id, double endStep);

    /** Audio thread: forgets every note and resets lastPosition to 0; ids keep counting. */
    void clear();

    /** Message thread: the notes that overlap [from, to), in the order they were added, from one copy of
        the ring taken under the lock. A held note extends to lastPosition for the overlap test and keeps
        its length -1 in the answer. Allocates. */
    std::vector<Note> getNotesInRange (double from, double to) const;

    //==============================================================================
    /** Taken by every reader and writer for the copy of records. */
    mutable juce::SpinLock lock;
    /** The ring of records; only valid where ids holds the record's id. Written under lock. */
    std::vector<Note> notes;
    /** Id of the note in each slot, 0 for an empty slot. Written under lock. */
    std::vector<std::uint64_t> ids;
    /** Next id to hand out; starts at 1 and is never reset. Audio thread. */
    std::uint64_t nextId = 1;
    /** Increased by one after every change that takes effect; readers compare it to see whether to redraw. */
    std::atomic<int> version { 0 };
    /** The step being played, written at every step; the provisional end of held notes. */
    std::atomic<double> lastPosition { 0.0 };

private:
    static std::size_t slotOf (std::uint64_t id) { return (std::size_t) (id % (std::uint64_t) capacity); }

    JUCE_DECLARE_NON_COPYABLE (NoteHistory)
};
