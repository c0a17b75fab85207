#pragma once

#include "processor/emission/HeldVoice.h"

#include <cstdint>

/** What the melodic output remembers between steps: the reference note the next intervals are read from,
    how long the generator waits for the note that sounds, the chord root of the bar, the voices of a held
    chord and the notes still sounding from the last melodic step.

    Knows nothing of MIDI or of the note history: emission asks it what is held and tells it what was sent.
    Every member is written and read by the audio thread only.
*/
class MelodicVoice
{
public:
    /** Voices of a chord, held or sounding, at most. */
    static constexpr int maxVoices = 10;

    /** The state of a playback start: no reference, no hold, no chord, nothing held or sounding. Audio
        thread. */
    void reset();

    //==============================================================================
    /** The note the next pitched intervals are read from; -1 before the first lead note. Audio thread. */
    int getReferenceNote() const noexcept { return referenceNote; }

    /** Makes note the reference, e.g. the lead note just sent. Audio thread. */
    void setReferenceNote (int note) noexcept { referenceNote = note; }

    /** The scale degrees the reference moved by key changes and transpositions since the start, which the
        degree-keyed sampling takes off. Audio thread. */
    int getReferenceDegreeShift() const noexcept { return referenceDegreeShift; }

    /** Moves the reference onto note and adds degrees to the degree shift (scale changes, transpositions,
        a root found in the output). Audio thread. */
    void moveReference (int note, int degrees) noexcept
    {
        referenceNote = note;
        referenceDegreeShift += degrees;
    }

    /** The first step at which the generator chooses again. Audio thread. */
    std::int64_t getHoldUntilStep() const noexcept { return holdUntilStep; }

    /** Whether the note sent last still holds the generator at step. Audio thread. */
    bool isHolding (std::int64_t step) const noexcept { return step < holdUntilStep; }

    /** Holds the generator until step. Audio thread. */
    void holdUntil (std::int64_t step) noexcept { holdUntilStep = step; }

    //==============================================================================
    /** The chord root degree chosen for the bar chordRootBar; -1 for none. Audio thread. */
    int getChordRootDegree() const noexcept { return chordRootDegree; }
    int getChordRootBar() const noexcept { return chordRootBar; }

    /** Makes degree the chord root of bar. Audio thread. */
    void setChordRoot (int degree, int bar) noexcept
    {
        chordRootDegree = degree;
        chordRootBar = bar;
    }

    /** Forgets the chord root degree (a scale whose chords have no roots); the bar stays. Audio thread. */
    void clearChordRootDegree() noexcept { chordRootDegree = -1; }

    //==============================================================================
    /** Starts holding a chord of bar until untilStep, with no notes yet. Audio thread. */
    void holdChord (int rootDegree, int baseNote, int voices, int inversion, int bar, std::int64_t untilStep) noexcept;

    /** Adds a note to the held chord when it has room. Audio thread. */
    void addHeldChordNote (int note) noexcept
    {
        if (heldChordNoteCount < maxVoices)
            heldChordNotes[heldChordNoteCount++] = note;
    }

    /** Whether the held chord is the one of bar with the current chord root (or, without a root, on
        baseNote), the given voices and inversion, so that a lead note plays over it alone. Audio thread. */
    bool isChordHeld (int bar, int baseNote, int voices, int inversion) const noexcept;

    /** Whether the chord of bar is still held at step. Audio thread. */
    bool isHoldingChord (int bar, std::int64_t step) const noexcept
    {
        return heldChordBar == bar && step < heldChordUntilStep;
    }

    /** Lets the held chord go: no later lead note plays over it. Audio thread. */
    void releaseHeldChord() noexcept { heldChordBar = -1; }

    /** The held chord's fields; bar -1 when none is held. Audio thread. */
    int getHeldChordRootDegree() const noexcept { return heldChordRootDegree; }
    int getHeldChordBaseNote() const noexcept { return heldChordBaseNote; }
    int getHeldChordBar() const noexcept { return heldChordBar; }
    int getHeldChordVoices() const noexcept { return heldChordVoices; }
    int getHeldChordInversion() const noexcept { return heldChordInversion; }
    std::int64_t getHeldChordUntilStep() const noexcept { return heldChordUntilStep; }

    /** The notes the held chord was sent with, for voice leading. Audio thread. */
    const int* getHeldChordNotes() const noexcept { return heldChordNotes; }
    int getHeldChordNoteCount() const noexcept { return heldChordNoteCount; }

    //==============================================================================
    /** The voices held now, in the order they began. Audio thread. */
    int getHeldVoiceCount() const noexcept { return heldVoiceCount; }
    const HeldVoice& getHeldVoice (int index) const noexcept { return heldVoices[index]; }

    /** The first held voice on note, null for none. Audio thread. */
    const HeldVoice* findHeldVoice (int note) const noexcept;

    /** Whether another voice can be held. Audio thread. */
    bool hasFreeHeldVoice() const noexcept { return heldVoiceCount < maxVoices; }

    /** Holds a voice; the caller has checked hasFreeHeldVoice. Audio thread. */
    void addHeldVoice (const HeldVoice& voice) noexcept { heldVoices[heldVoiceCount++] = voice; }

    /** Ends the held voices for which select (const HeldVoice&) answers true, in order, calling end
        (const HeldVoice&) for each; the others keep their order. Audio thread. */
    template <typename Select, typename End>
    void removeHeldVoices (Select&& select, End&& end)
    {
        int kept = 0;
        for (int v = 0; v < heldVoiceCount; ++v)
        {
            const auto voice = heldVoices[v];
            if (select (voice))
                end (voice);
            else
                heldVoices[kept++] = voice;
        }
        heldVoiceCount = kept;
    }

    //==============================================================================
    /** The notes of the last melodic step that are not held. Audio thread. */
    int getSoundingNoteCount() const noexcept { return soundingNoteCount; }
    const SoundingNote& getSoundingNote (int index) const noexcept { return soundingNotes[index]; }

    /** Adds a sounding note when there is room. Audio thread. */
    void addSoundingNote (const SoundingNote& note) noexcept
    {
        if (soundingNoteCount < maxVoices)
            soundingNotes[soundingNoteCount++] = note;
    }

    /** Forgets the sounding notes (a new step takes their place, or they were ended). Audio thread. */
    void clearSoundingNotes() noexcept { soundingNoteCount = 0; }

private:
    int referenceNote = -1;                   ///< audio thread only
    std::int64_t holdUntilStep = 0;           ///< audio thread only
    int referenceDegreeShift = 0;             ///< audio thread only
    int chordRootDegree = -1;                 ///< audio thread only
    int chordRootBar = -1;                    ///< audio thread only
    HeldVoice heldVoices[maxVoices] {};       ///< audio thread only; the first heldVoiceCount are held
    int heldVoiceCount = 0;                   ///< audio thread only
    int heldChordRootDegree = -1;             ///< audio thread only
    int heldChordBaseNote = -1;               ///< audio thread only
    int heldChordBar = -1;                    ///< audio thread only; -1 when no chord is held
    int heldChordVoices = 0;                  ///< audio thread only
    std::int64_t heldChordUntilStep = 0;      ///< audio thread only
    int heldChordNotes[maxVoices] {};         ///< audio thread only; the first heldChordNoteCount were sent
    int heldChordNoteCount = 0;               ///< audio thread only
    int heldChordInversion = -1;              ///< audio thread only
    SoundingNote soundingNotes[maxVoices] {}; ///< audio thread only; the first soundingNoteCount sound
    int soundingNoteCount = 0;                ///< audio thread only
};
