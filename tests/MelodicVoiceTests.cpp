/*
 * Checks the state a melodic voice carries between steps: held voices, the held chord, sounding
 * notes and the melody's reference note. Each test builds its own voice, so no state passes from
 * one to the next. Chords go in through holdChord and are queried in two ways: isChordHeld
 * compares the chord's identity, while isHoldingChord compares bar and step with the hold's end.
 * Reset is checked last, from a voice with every kind of state filled in.
 */
#include "processor/emission/MelodicVoice.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
// Reads the voices by index, so comparing the result with a list checks their order as well as
// their number.
std::vector<int> heldNotes (const MelodicVoice& voice)
{
    std::vector<int> notes;
    for (int i = 0; i < voice.getHeldVoiceCount(); ++i)
        notes.push_back (voice.getHeldVoice (i).note);
    return notes;
}
} // namespace

TEST (MelodicVoice, RemovingHeldVoicesEndsTheChosenInOrderAndKeepsTheOthersInOrder)
{
    MelodicVoice voice;
    for (const int note : { 60, 64, 67, 72, 76 })
        voice.addHeldVoice ({ note, (std::uint64_t) note, 16, note == 72 });

    std::vector<int> ended;
    // The condition picks 64 by its note and 72 by its lead flag. They are not neighbours, so
    // closing the gaps has to move 67 by one place and 76 by two.
    voice.removeHeldVoices ([] (const HeldVoice& v) { return v.note == 64 || v.lead; },
                            [&ended] (const HeldVoice& v) { ended.push_back (v.note); });
    EXPECT_EQ (ended, (std::vector<int> { 64, 72 }));
    EXPECT_EQ (heldNotes (voice), (std::vector<int> { 60, 67, 76 }));
    // The id must travel with its note: index 2 held 67 before the removal.
    EXPECT_EQ (voice.getHeldVoice (2).historyId, 76u);

    // A fatal check, since the next line dereferences the result.
    ASSERT_NE (voice.findHeldVoice (67), nullptr);
    EXPECT_EQ (voice.findHeldVoice (67)->note, 67);
    EXPECT_EQ (voice.findHeldVoice (64), nullptr);
}

TEST (MelodicVoice, ChordNotesAndSoundingNotesStopAtTenVoices)
{
    MelodicVoice voice;
    voice.holdChord (0, 60, 10, 0, 0, 16);
    for (int i = 0; i < MelodicVoice::maxVoices + 2; ++i)
    {
        voice.addHeldChordNote (60 + i);
        voice.addSoundingNote ({ (std::uint64_t) i, 4 });
    }
    EXPECT_EQ (voice.getHeldChordNoteCount(), MelodicVoice::maxVoices);
    // Twelve notes from 60 to 71 are offered and the first ten stay, so the last is 60 + 9 = 69;
    // the surplus replaces nothing.
    EXPECT_EQ (voice.getHeldChordNotes()[MelodicVoice::maxVoices - 1], 69);
    EXPECT_EQ (voice.getSoundingNoteCount(), MelodicVoice::maxVoices);

    for (int i = 0; i < MelodicVoice::maxVoices; ++i)
    {
        EXPECT_TRUE (voice.hasFreeHeldVoice());
        voice.addHeldVoice ({ 60 + i, 0, 16, false });
    }
    EXPECT_FALSE (voice.hasFreeHeldVoice());

    // A new chord starts without notes.
    voice.holdChord (1, 62, 3, 0, 0, 16);
    EXPECT_EQ (voice.getHeldChordNoteCount(), 0);
}

TEST (MelodicVoice, AHeldChordStandsOnlyForItsBarRootVoicesAndInversion)
{
    const struct
    {
        const char* what;
        int chordRoot; // the bar's chord root; -1 for a scale without chord roots
        int bar, baseNote, voices, inversion;
        bool held;
    } cases[] = {
        { "the same chord", 2, 3, 64, 3, 1, true },
        { "with a root the base note does not matter", 2, 3, 67, 3, 1, true },
        { "another bar", 2, 4, 64, 3, 1, false },
        { "another root", 4, 3, 64, 3, 1, false },
        { "other voices", 2, 3, 64, 4, 1, false },
        { "another inversion", 2, 3, 64, 3, 0, false },
    };
    for (const auto& c : cases)
    {
        MelodicVoice voice;
        // The voice's own root is what the held root 2 is compared with, as isChordHeld takes no
        // root argument.
        voice.setChordRoot (c.chordRoot, 3);
        voice.holdChord (2, 64, 3, 1, 3, 16);
        EXPECT_EQ (voice.isChordHeld (c.bar, c.baseNote, c.voices, c.inversion), c.held) << c.what;
    }

    // Without a chord root the base note decides.
    MelodicVoice rootless;
    rootless.clearChordRootDegree();
    // The held root is -1 too, so the roots agree and only the base note can tell 64 from 65.
    rootless.holdChord (-1, 64, 3, 1, 3, 16);
    EXPECT_TRUE (rootless.isChordHeld (3, 64, 3, 1));
    EXPECT_FALSE (rootless.isChordHeld (3, 65, 3, 1));

    rootless.releaseHeldChord();
    EXPECT_FALSE (rootless.isChordHeld (3, 64, 3, 1));
    // Step 0 lies before the hold's end at 16 in the same bar, so only the release can make this
    // false.
    EXPECT_FALSE (rootless.isHoldingChord (3, 0));
}

TEST (MelodicVoice, TheHeldChordHoldsUntilItsEndStepWithinItsBar)
{
    MelodicVoice voice;
    // The end step is exclusive: with 40, step 39 still holds and step 40 does not.
    voice.holdChord (0, 60, 3, 0, 2, 40);
    EXPECT_TRUE (voice.isHoldingChord (2, 39));
    EXPECT_FALSE (voice.isHoldingChord (2, 40));
    EXPECT_FALSE (voice.isHoldingChord (1, 39));
}

TEST (MelodicVoice, TheReferenceMovesAndTheDegreeShiftAddsUp)
{
    MelodicVoice voice;
    EXPECT_EQ (voice.getReferenceNote(), -1);
    voice.setReferenceNote (60);
    voice.moveReference (62, 1);
    voice.moveReference (59, -2);
    EXPECT_EQ (voice.getReferenceNote(), 59);
    // The shifts add up, 1 - 2 = -1, while the reference note is simply replaced.
    EXPECT_EQ (voice.getReferenceDegreeShift(), -1);
    voice.setReferenceNote (64); // a lead note sent: the shift stays
    EXPECT_EQ (voice.getReferenceDegreeShift(), -1);
}

TEST (MelodicVoice, ResetLeavesNothingHeldAndNeverHoldsTheFirstStep)
{
    MelodicVoice voice;
    voice.moveReference (60, 3);
    voice.holdUntil (8);
    voice.setChordRoot (4, 2);
    voice.holdChord (4, 60, 3, 1, 2, 16);
    voice.addHeldChordNote (60);
    voice.addHeldVoice ({ 60, 1, 16, true });
    voice.addSoundingNote ({ 2, 8 });

    voice.reset();
    EXPECT_EQ (voice.getReferenceNote(), -1);
    EXPECT_EQ (voice.getReferenceDegreeShift(), 0);
    EXPECT_EQ (voice.getHoldUntilStep(), std::numeric_limits<std::int64_t>::min());
    // The hold end rests at the type's minimum, so even the lowest steps, negative ones included,
    // are past it.
    EXPECT_FALSE (voice.isHolding (std::numeric_limits<std::int64_t>::min() + 1));
    EXPECT_EQ (voice.getChordRootDegree(), -1);
    EXPECT_EQ (voice.getChordRootBar(), -1);
    EXPECT_EQ (voice.getHeldVoiceCount(), 0);
    EXPECT_EQ (voice.getHeldChordRootDegree(), -1);
    EXPECT_EQ (voice.getHeldChordBaseNote(), -1);
    EXPECT_EQ (voice.getHeldChordBar(), -1);
    EXPECT_EQ (voice.getHeldChordVoices(), 0);
    EXPECT_EQ (voice.getHeldChordUntilStep(), 0);
    EXPECT_EQ (voice.getHeldChordNoteCount(), 0);
    EXPECT_EQ (voice.getHeldChordInversion(), -1);
    EXPECT_EQ (voice.getSoundingNoteCount(), 0);
}
