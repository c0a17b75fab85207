#pragma once

#include "processor/steps/StepInput.h"

#include <bitset>
#include <cstdint>

/** What the engine knows of the incoming performance: the note events of the step being played and of the
    next one, the notes held down, the last note and interval heard, the input-history record of each key
    still sounding, and the pitch-class evidence the scale detection reads.

    Every member is written and read by the audio thread only.
*/
class InputTracker
{
public:
    /** Note numbers a key can have. */
    static constexpr int numNotes = 128;

    /** The state of a playback start: nothing heard, nothing held, no evidence. Audio thread. */
    void reset();

    //==============================================================================
    /** Adds an event to the step being played; later events of a full step are dropped. Audio thread. */
    void addToCurrentStep (const StepInput::Event& event) noexcept { currentStepInput.add (event); }

    /** Adds an event to the step that starts at the next boundary. Audio thread. */
    void addToNextStep (const StepInput::Event& event) noexcept { nextStepInput.add (event); }

    /** Opens the next step: what was heard for it becomes the current step's input. Audio thread. */
    void beginStep() noexcept
    {
        currentStepInput = nextStepInput;
        nextStepInput.clear();
    }

    /** The events of the step being played and of the next one, in arrival order. Audio thread. */
    const StepInput& getCurrentStepInput() const noexcept { return currentStepInput; }
    const StepInput& getNextStepInput() const noexcept { return nextStepInput; }

    //==============================================================================
    /** Encodes the current step's input as melodic input (the interval code, 0 for silence), updating the
        held notes, the first note of the step, the last note and interval, and the pitch-class evidence of
        a step at stepInBar. Audio thread. */
    int encodeMelodicStep (int stepInBar) noexcept;

    /** The first note-on of the step encoded last, -1 for none. Audio thread. */
    int getStepFirstNote() const noexcept { return stepFirstNote; }

    /** The last note-on heard, -1 for none, and the folded interval that led to it. Audio thread. */
    int getLastInputNote() const noexcept { return lastInputNote; }
    int getLastInputInterval() const noexcept { return lastInputInterval; }

    /** The notes held down after the step encoded last. Audio thread. */
    const std::bitset<numNotes>& getHeldInputNotes() const noexcept { return heldInputNotes; }

    /** The lowest of the held notes and of the current step's note-ons, -1 for none. Audio thread. */
    int lowestSoundingNote() const noexcept;

    //==============================================================================
    /** The scale evidence per pitch class (12 entries, C first). Audio thread. */
    const double* getPitchClassWeights() const noexcept { return pitchClassWeights; }

    /** Adds weight to the evidence for pitchClass (0..11). Audio thread. */
    void addPitchClassEvidence (int pitchClass, double weight) noexcept { pitchClassWeights[pitchClass] += weight; }

    /** Scales all the evidence by factor, so that older bars count less. Audio thread. */
    void decayPitchClassWeights (double factor) noexcept;

    //==============================================================================
    /** Takes the input-history id of the note sounding on key note out of the tracker; 0 for none. Audio
        thread. */
    std::uint64_t takeOpenNoteId (int note) noexcept;

    /** The input-history id of the note sounding on key note, 0 for none. Audio thread. */
    std::uint64_t getOpenNoteId (int note) const noexcept { return openInputNoteIds[note]; }

    /** Records the input-history id of the note that began on key note. Audio thread. */
    void setOpenNoteId (int note, std::uint64_t id) noexcept { openInputNoteIds[note] = id; }

    /** Calls close (std::uint64_t id) for the note sounding on each key, lowest key first, and forgets them
        all. Audio thread. */
    template <typename Close>
    void closeOpenNotes (Close&& close)
    {
        for (auto& id : openInputNoteIds)
        {
            if (id != 0)
                close (id);
            id = 0;
        }
    }

private:
    StepInput currentStepInput;                  ///< audio thread only
    StepInput nextStepInput;                     ///< audio thread only
    std::bitset<numNotes> heldInputNotes;        ///< audio thread only
    int stepFirstNote = -1;                      ///< audio thread only
    int lastInputNote = -1;                      ///< audio thread only
    int lastInputInterval = 0;                   ///< audio thread only
    std::uint64_t openInputNoteIds[numNotes] {}; ///< audio thread only; input-history id per key, 0 for none
    double pitchClassWeights[12] {};             ///< audio thread only; indexed by pitch class, C first
};
