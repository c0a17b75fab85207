/*
 * Gathers note events step by step and derives held notes, a melodic step code and scale evidence
 * from them. beginStep moves the events waiting for the next step into the current one, which
 * encodeMelodicStep then reads. The evidence adds up from step to step until
 * decayPitchClassWeights scales it down or reset clears it.
 */
#include "processor/steps/InputTracker.h"

#include "processor/steps/MetricWeights.h"
#include "processor/tokens/StepTokens.h"

#include <algorithm>
#include <iterator>

namespace
{
// Evidence a note gets for sounding through a whole step.
constexpr double heldNoteWeight = 0.5;
} // namespace

void InputTracker::reset()
{
    currentStepInput.clear();
    nextStepInput.clear();
    heldInputNotes.reset();
    stepFirstNote = -1;
    lastInputNote = -1;
    lastInputInterval = 0;
    // The ids vanish without a callback, so notes whose records need closing must go through
    // closeOpenNotes first.
    std::fill (std::begin (openInputNoteIds), std::end (openInputNoteIds), 0);
    std::fill (std::begin (pitchClassWeights), std::end (pitchClassWeights), 0.0);
}

int InputTracker::encodeMelodicStep (int stepInBar) noexcept
{
    // The encoder updates heldInputNotes, so the earlier state is copied first; a note gets the
    // held weight only if it is set in both.
    const auto heldBefore = heldInputNotes;
    const int code = vorn::tokens::encodeMelodicStep (currentStepInput, heldInputNotes, lastInputNote,
                                                      lastInputInterval, stepFirstNote);

    const auto heldThrough = heldBefore & heldInputNotes;
    for (std::size_t n = 0; n < heldThrough.size(); ++n)
        if (heldThrough.test (n))
            addPitchClassEvidence ((int) (n % 12), heldNoteWeight);
    for (int i = 0; i < currentStepInput.count; ++i)
    {
        const auto& event = currentStepInput.events[i];
        // A negative note would give a negative remainder and index outside the twelve weights.
        if (event.noteOn && event.note >= 0 && event.note <= 127)
            addPitchClassEvidence (event.note % 12, metricWeights[stepInBar & 15]);
    }
    return code;
}

int InputTracker::lowestSoundingNote() const noexcept
{
    int lowest = -1;
    for (int n = 0; n < (int) heldInputNotes.size(); ++n)
    {
        if (heldInputNotes.test ((size_t) n))
        {
            lowest = n;
            break;
        }
    }
    // The step's own note-ons join heldInputNotes only when it is encoded, so they are compared
    // here: with 60 held and 55 just struck, the result is 55.
    for (int i = 0; i < currentStepInput.count; ++i)
    {
        const auto& event = currentStepInput.events[i];
        if (event.noteOn && (lowest < 0 || event.note < lowest))
            lowest = event.note;
    }
    return lowest;
}

void InputTracker::decayPitchClassWeights (double factor) noexcept
{
    for (auto& weight : pitchClassWeights)
        weight *= factor;
}

std::uint64_t InputTracker::takeOpenNoteId (int note) noexcept
{
    // Clearing the entry makes a second take return 0. The index is not checked, so note must be
    // 0..127.
    const auto id = openInputNoteIds[note];
    openInputNoteIds[note] = 0;
    return id;
}
