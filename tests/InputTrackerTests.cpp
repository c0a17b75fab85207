/*
 * Checks the bookkeeping of input notes from step to step: events gathered for the current or the
 * next step, the notes held down, the ids of open output notes and the weights of the pitch
 * classes. Events for the next step become the current ones when a step begins, and encoding that
 * step turns its note-ons into held notes. The tests rely on that order, and the helpers build
 * trackers by going through it.
 */
#include "processor/steps/InputTracker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
StepInput::Event on (int note)
{
    return { true, note, 100 };
}

StepInput::Event off (int note)
{
    return { false, note, 0 };
}

/** A tracker that has encoded one step holding down the given notes. */
InputTracker holding (const std::vector<int>& notes)
{
    // The notes are heard for the next step, become current with the first beginStep and are held
    // once the step is encoded. The second beginStep opens an empty step, so they remain as held
    // notes alone and not as events.
    InputTracker tracker;
    for (const int note : notes)
        tracker.addToNextStep (on (note));
    tracker.beginStep();
    tracker.encodeMelodicStep (0);
    tracker.beginStep();
    return tracker;
}
} // namespace

TEST (InputTracker, AStepOpensWithWhatWasHeardForItAndTheNextStartsEmpty)
{
    InputTracker tracker;
    tracker.addToCurrentStep (on (40));
    tracker.addToNextStep (on (41));
    tracker.addToNextStep (off (41));
    tracker.beginStep();
    // Note 40 belonged to the step that was still open and is gone once the next one begins. Just
    // the two events for note 41 remain, in the order they were heard.
    ASSERT_EQ (tracker.getCurrentStepInput().count, 2);
    EXPECT_EQ (tracker.getCurrentStepInput().events[0].note, 41);
    EXPECT_FALSE (tracker.getCurrentStepInput().events[1].noteOn);
    EXPECT_EQ (tracker.getNextStepInput().count, 0);
}

TEST (InputTracker, TheLowestSoundingNoteIsTheLowestHeldNoteOrNoteOnOfTheStep)
{
    const struct
    {
        const char* what;
        std::vector<int> held;
        std::vector<StepInput::Event> step;
        // -1 stands for no note, because 0 is a valid note number, as the last case shows.
        int lowest;
    } cases[] = {
        { "nothing", {}, {}, -1 },
        { "the lowest held note", { 67, 55, 60 }, {}, 55 },
        { "a lower note-on of the step", { 67 }, { on (62), on (50) }, 50 },
        { "a higher note-on of the step does not count", { 55 }, { on (62) }, 55 },
        { "a note-off of the step does not count", { 67 }, { off (50) }, 67 },
        { "note 0 is a note", {}, { on (0) }, 0 },
    };
    for (const auto& c : cases)
    {
        auto tracker = holding (c.held);
        // These events are added but not encoded, so the held notes stay as they were and the
        // step's own events are judged separately.
        for (const auto& event : c.step)
            tracker.addToCurrentStep (event);
        EXPECT_EQ (tracker.lowestSoundingNote(), c.lowest) << c.what;
    }
}

TEST (InputTracker, OpenNotesAreTakenOnceAndClosedLowestKeyFirst)
{
    InputTracker tracker;
    tracker.setOpenNoteId (64, 7);
    tracker.setOpenNoteId (36, 9);
    tracker.setOpenNoteId (127, 11);
    EXPECT_EQ (tracker.takeOpenNoteId (64), 7u);
    // Taking an id also clears it, and 0 means that no note is open on that key.
    EXPECT_EQ (tracker.takeOpenNoteId (64), 0u) << "taken already";
    tracker.setOpenNoteId (64, 12);

    std::vector<std::uint64_t> closed;
    tracker.closeOpenNotes ([&closed] (std::uint64_t id) { closed.push_back (id); });
    // The order follows the keys 36, 64 and 127, not the ids or the order in which they were set.
    // Key 64 reports 12, the id it was given after 7 had been taken.
    EXPECT_EQ (closed, (std::vector<std::uint64_t> { 9, 12, 11 }));
    for (int note = 0; note < InputTracker::numNotes; ++note)
        EXPECT_EQ (tracker.getOpenNoteId (note), 0u);
}

TEST (InputTracker, EvidenceFadesByTheFactorAndResetForgetsEverything)
{
    auto tracker = holding ({ 60, 64 });
    tracker.addPitchClassEvidence (7, 2.0);
    // Notes 60 and 64 gave classes 0 and 4 a weight of 4 each and class 7 was given 2, so halving
    // leaves 2, 2 and 1.
    tracker.decayPitchClassWeights (0.5);
    EXPECT_DOUBLE_EQ (tracker.getPitchClassWeights()[0], 2.0); // a note-on at step 0 weighs 4
    EXPECT_DOUBLE_EQ (tracker.getPitchClassWeights()[4], 2.0);
    EXPECT_DOUBLE_EQ (tracker.getPitchClassWeights()[7], 1.0);

    // Leaves something in both steps and among the open notes, next to the held notes and weights
    // from above, so the checks after the reset do not pass on a tracker that was empty anyway.
    tracker.addToCurrentStep (on (72));
    tracker.addToNextStep (on (74));
    tracker.setOpenNoteId (60, 3);
    tracker.reset();
    EXPECT_EQ (tracker.getCurrentStepInput().count, 0);
    EXPECT_EQ (tracker.getNextStepInput().count, 0);
    EXPECT_TRUE (tracker.getHeldInputNotes().none());
    EXPECT_EQ (tracker.getStepFirstNote(), -1);
    EXPECT_EQ (tracker.getLastInputNote(), -1);
    EXPECT_EQ (tracker.getLastInputInterval(), 0);
    EXPECT_EQ (tracker.getOpenNoteId (60), 0u);
    for (int pitchClass = 0; pitchClass < 12; ++pitchClass)
        EXPECT_EQ (tracker.getPitchClassWeights()[pitchClass], 0.0) << pitchClass;
}
