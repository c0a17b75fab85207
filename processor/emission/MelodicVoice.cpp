/*
 * Starts, compares and searches the melodic memory whose simple accessors sit inline in the
 * header. holdChord opens a chord, addHeldChordNote then fills it, and isChordHeld later compares
 * it with the current chord root.
 */
#include "processor/emission/MelodicVoice.h"

#include <limits>

void MelodicVoice::reset()
{
    referenceNote = -1;
    // The first step of a performance is never held, whatever its number.
    holdUntilStep = std::numeric_limits<std::int64_t>::min();
    referenceDegreeShift = 0;
    chordRootDegree = -1;
    chordRootBar = -1;
    heldVoiceCount = 0;
    heldChordRootDegree = -1;
    heldChordBaseNote = -1;
    heldChordBar = -1;
    heldChordVoices = 0;
    heldChordUntilStep = 0;
    heldChordNoteCount = 0;
    heldChordInversion = -1;
    soundingNoteCount = 0;
}

void MelodicVoice::holdChord (int rootDegree, int baseNote, int voices, int inversion, int bar,
                              std::int64_t untilStep) noexcept
{
    heldChordRootDegree = rootDegree;
    heldChordBaseNote = baseNote;
    heldChordVoices = voices;
    heldChordInversion = inversion;
    heldChordBar = bar;
    heldChordUntilStep = untilStep;
    // Old notes stay in the array but no longer count, so holdChord has to run before the new
    // notes are added.
    heldChordNoteCount = 0;
}

// The chord's end step is not looked at here; isHoldingChord does that. Without a root, the equal
// base note decides instead.
bool MelodicVoice::isChordHeld (int bar, int baseNote, int voices, int inversion) const noexcept
{
    return heldChordBar == bar && heldChordRootDegree == chordRootDegree
           && (chordRootDegree >= 0 || heldChordBaseNote == baseNote) && heldChordVoices == voices
           && heldChordInversion == inversion;
}

const HeldVoice* MelodicVoice::findHeldVoice (int note) const noexcept
{
    for (int v = 0; v < heldVoiceCount; ++v)
        if (heldVoices[v].note == note)
            return &heldVoices[v];
    return nullptr;
}
