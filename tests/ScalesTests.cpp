#include "processor/scales/Scales.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
constexpr int cMajor = 2741; // C D E F G A B
constexpr int cMinor = 1453; // C D Eb F G Ab Bb
constexpr int dMajor = 2774; // C# D E F# G A B
constexpr int onlyC = 1;     // one tone per octave
constexpr int empty = 0;

/** The root-relative mask of a list of semitones above the root. */
int maskOf (std::initializer_list<int> semitones)
{
    int mask = 0;
    for (int s : semitones)
        mask |= 1 << s;
    return mask;
}
} // namespace

TEST (ScaleTable, RowsMatchTheirSemitonesAndEveryRowButChromaticHasSevenTones)
{
    // The semitone lists are an independent spelling of the masks, so a mistyped mask shows up here.
    // clang-format off
    const std::initializer_list<int> semitones[numTableScales] = {
        { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 },
        { 0, 2, 3, 5, 7, 8, 10 }, { 0, 1, 3, 4, 6, 8, 10 }, { 0, 2, 4, 5, 6, 8, 10 }, { 0, 3, 4, 5, 7, 8, 11 },
        { 0, 1, 3, 5, 7, 8, 11 }, { 0, 2, 4, 5, 7, 9, 10 }, { 0, 2, 3, 5, 7, 9, 10 }, { 0, 2, 3, 6, 7, 9, 10 },
        { 0, 1, 3, 5, 7, 9, 11 }, { 0, 1, 4, 6, 7, 8, 11 }, { 0, 1, 4, 5, 7, 8, 11 }, { 0, 1, 4, 6, 8, 10, 11 },
        { 0, 1, 3, 4, 6, 7, 10 }, { 0, 2, 3, 5, 6, 8, 10 }, { 0, 2, 4, 5, 7, 8, 11 }, { 0, 2, 3, 5, 7, 8, 11 },
        { 0, 2, 4, 5, 7, 8, 10 }, { 0, 3, 4, 6, 7, 9, 10 }, { 0, 2, 3, 6, 7, 8, 11 }, { 0, 2, 4, 5, 8, 9, 11 },
        { 0, 2, 4, 5, 7, 9, 11 }, { 0, 2, 4, 6, 8, 10, 11 }, { 0, 1, 3, 5, 6, 8, 10 }, { 0, 2, 4, 6, 7, 9, 11 },
        { 0, 3, 4, 6, 7, 9, 11 }, { 0, 2, 4, 6, 8, 9, 11 }, { 0, 2, 4, 6, 7, 9, 10 }, { 0, 2, 3, 6, 7, 9, 11 },
        { 0, 2, 4, 6, 7, 8, 10 }, { 0, 2, 3, 5, 7, 9, 11 }, { 0, 1, 3, 5, 7, 9, 10 }, { 0, 1, 4, 5, 6, 9, 10 },
        { 0, 1, 4, 5, 6, 8, 11 }, { 0, 1, 3, 5, 7, 8, 10 }, { 0, 1, 4, 5, 7, 8, 10 }, { 0, 2, 3, 6, 7, 9, 10 },
        { 0, 1, 3, 6, 7, 8, 11 },
    };
    // clang-format on
    for (size_t i = 0; i < scaleTable.size(); ++i)
    {
        EXPECT_EQ (scaleTable[i].mask, maskOf (semitones[i])) << scaleTable[i].name;
        EXPECT_EQ (countScaleTones (scaleTable[i].mask), i == 0 ? 12 : 7) << scaleTable[i].name;
    }

    // Only rows 8 and 36 share a mask.
    std::set<int> distinct;
    for (const auto& row : scaleTable)
        distinct.insert (row.mask);
    EXPECT_EQ (distinct.size(), scaleTable.size() - 1);
    EXPECT_EQ (scaleTable[8].mask, scaleTable[36].mask);
}

TEST (ScaleTable, NamesAreTheRowsThenCustom)
{
    const auto names = makeScaleNames();
    ASSERT_EQ (names.size(), numTableScales + 1);
    for (int i = 0; i < numTableScales; ++i)
        EXPECT_EQ (names[i], scaleTable[static_cast<size_t> (i)].name);
    EXPECT_EQ (names[customScaleIndex], "Custom");
    EXPECT_EQ (names[8], "Dorian #4");
    EXPECT_EQ (names[36], "Romanian Minor");
}

TEST (PitchClassMasks, RotationCountingAndMembership)
{
    struct Rotation
    {
        int mask, root, expected;
    };
    const Rotation rotations[] = {
        { cMajor, 0, cMajor },
        { cMajor, 2, dMajor },
        { cMinor, 9, cMajor },  // A minor has the pitch classes of C major
        { cMajor, 12, cMajor }, // roots are taken mod 12
        { cMajor, -10, dMajor },
        { onlyC, 11, 2048 },
        { chromaticMask, 5, chromaticMask },
        { empty, 7, empty },
        { 4096 | 4, 0, 5 },       // bit 12 folds back onto C, as the rotation formula does
        { -1, 3, chromaticMask }, // a corrupt negative mask stays inside the twelve bits
    };
    for (const auto& r : rotations)
        EXPECT_EQ (rotateMask (r.mask, r.root), r.expected) << r.mask << " by " << r.root;

    EXPECT_EQ (countScaleTones (empty), 0);
    EXPECT_EQ (countScaleTones (chromaticMask), 12);
    EXPECT_EQ (countScaleTones (cMajor), 7);
    EXPECT_EQ (countScaleTones (cMajor | 0x7000), 7); // bits above 11 are ignored

    struct Membership
    {
        int mask, note;
        bool expected;
    };
    const Membership members[] = {
        { cMajor, 60, true },  { cMajor, 61, false },       { cMajor, 71, true },   { cMajor, -1, true }, // -1 is a B
        { cMajor, -2, false }, { cMajor, -12, true },       { cMajor, 200, false }, { cMajor, 199, true },
        { empty, 60, false },  { chromaticMask, -7, true },
    };
    for (const auto& m : members)
        EXPECT_EQ (scaleContains (m.mask, m.note), m.expected) << m.mask << " note " << m.note;
}

TEST (PitchClassMasks, SnapToScaleFindsTheNearestToneAndTiesGoDown)
{
    struct Case
    {
        int note, mask, expected;
    };
    const Case cases[] = {
        { 60, cMajor, 60 },                            // already in the scale
        { 61, cMajor, 60 },                            // C# is as near to C as to D: the lower wins
        { 66, cMajor, 65 },                            // F# between F and G
        { 63, cMinor, 63 },        { 64, cMinor, 63 }, // E: Eb and F both one away
        { 66, onlyC, 60 },                             // six below and six above: the lower wins
        { 67, onlyC, 72 },         { 65, onlyC, 60 },   { -1, onlyC, 0 },
        { -6, onlyC, -12 },        { 130, onlyC, 132 }, { 61, empty, 61 }, // nothing to snap to
        { 61, chromaticMask, 61 }, { 61, 4096, 61 },                       // only bits above 11: empty
    };
    for (const auto& c : cases)
        EXPECT_EQ (snapToScale (c.note, c.mask), c.expected) << c.note << " in " << c.mask;
}

TEST (PitchClassMasks, NotesAndDegreesConvertAcrossOctaves)
{
    struct ToDegree
    {
        int note, root, mask, expected;
    };
    const ToDegree toDegree[] = {
        { 60, 0, cMajor, 35 },  { 61, 0, cMajor, 36 },        { 62, 0, cMajor, 36 }, { 59, 0, cMajor, 34 },
        { 64, 0, cMajor, 37 },  { 0, 0, cMajor, 0 },          { -1, 0, cMajor, -1 }, { -12, 0, cMajor, -7 },
        { -13, 0, cMajor, -8 }, { 127, 0, cMajor, 74 },       { 62, 2, dMajor, 35 }, // D major counted from its root D
        { 61, 2, dMajor, 34 },                                                       // C# is the degree below D
        { 60, 2, dMajor, 34 }, // C is outside: the degree of the next tone above, C#
        { 60, 9, cMajor, 30 }, // A minor counted from note 9: C4 is four octaves and two degrees up
        { 45, 9, cMajor, 21 },  { 60, 0, chromaticMask, 60 }, { 60, 0, empty, 60 }, // an empty mask returns the note
        { -5, 3, empty, -5 },
    };
    for (const auto& c : toDegree)
        EXPECT_EQ (noteToDegree (c.note, c.root, c.mask), c.expected)
            << "note " << c.note << " root " << c.root << " mask " << c.mask;

    struct ToNote
    {
        int degree, mask, expected;
    };
    const ToNote toNote[] = {
        { 35, cMajor, 60 },     { 37, cMajor, 64 }, { -1, cMajor, -1 },        { -7, cMajor, -12 }, { -8, cMajor, -13 },
        { 0, cMajor, 0 },       { 6, cMajor, 11 },  { 7, cMajor, 12 },         { 0, dMajor, 1 },    { 1, dMajor, 2 },
        { 3, onlyC, 36 },       { -2, onlyC, -24 }, { 60, chromaticMask, 60 }, { 42, empty, 42 },   { -3, empty, -3 },
        { 1, cMajor << 12, 2 }, // a mask carried one octave up folds back
    };
    for (const auto& c : toNote)
        EXPECT_EQ (degreeToNote (c.degree, c.mask), c.expected) << "degree " << c.degree << " mask " << c.mask;
}

TEST (PitchClassMasks, DegreesRoundTripForEveryTableScaleAndRoot)
{
    for (const auto& row : scaleTable)
    {
        for (int root = 0; root < 12; ++root)
        {
            const int mask = rotateMask (row.mask, root);
            for (int note = -30; note <= 160; ++note)
            {
                const int back = degreeToNote (noteToDegree (note, 0, mask), mask);
                // A tone comes back as itself; any other note as the next tone above it.
                int expected = note;
                while (! scaleContains (mask, expected))
                    ++expected;
                ASSERT_EQ (back, expected) << row.name << " root " << root << " note " << note;
            }
        }
    }
}

TEST (PitchClassMasks, MovingByScaleSteps)
{
    struct Case
    {
        int note, steps, mask, expected;
    };
    const Case cases[] = {
        { 61, 1, cMajor, 62 },  { 61, -1, cMajor, 60 }, // from outside, the first step lands on the nearest tone
        { 64, -2, cMajor, 60 }, { 64, 2, cMajor, 67 },   { 60, 0, cMajor, 60 },        { 61, 0, cMajor, 61 },
        { 60, 7, cMajor, 72 },  { 60, -7, cMajor, 48 },  { 60, 15, cMajor, 86 },       { 0, -1, cMajor, -1 },
        { 60, 1, onlyC, 72 },   { 66, -1, onlyC, 60 },   { 60, 5, chromaticMask, 65 }, { 60, 3, empty, 60 },
        { 60, -3, empty, 60 },  { 61, 1000, empty, 61 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (moveByScaleSteps (c.note, c.steps, c.mask), c.expected)
            << c.note << " by " << c.steps << " in " << c.mask;

    // From a tone, moving by steps is moving by degrees.
    for (const int mask : { cMajor, cMinor, dMajor, scaleTable[12].mask, onlyC })
        for (int note = 40; note < 80; ++note)
            if (scaleContains (mask, note))
            {
                for (int steps = -15; steps <= 15; ++steps)
                    ASSERT_EQ (moveByScaleSteps (note, steps, mask),
                               degreeToNote (noteToDegree (note, 0, mask) + steps, mask))
                        << note << " by " << steps << " in " << mask;
            }
}

TEST (PitchClassMasks, StepDistanceTakesTheShorterWayRoundTheOctave)
{
    struct Case
    {
        int from, to, mask, expected;
    };
    const Case cases[] = {
        { 60, 64, cMajor, 2 },  { 64, 60, cMajor, -2 },       { 60, 60, cMajor, 0 },
        { 60, 66, cMajor, 3 },                          // six up is still up
        { 60, 67, cMajor, -3 },                         // seven up counts as five down: B, A, G
        { 60, 72, cMajor, 0 },                          // a whole octave folds to nothing
        { 60, 53, cMajor, 3 },                          // seven down counts as five up
        { 61, 62, cMajor, 1 },  { 62, 60, cMajor, -1 }, // the start is not counted, the end is
        { 62, 61, cMajor, 0 },  { 60, 66, chromaticMask, 6 }, { 60, 67, chromaticMask, -5 },
        { 60, 65, empty, 0 },   { -1, 2, cMajor, 2 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (scaleStepDistance (c.from, c.to, c.mask), c.expected)
            << c.from << " to " << c.to << " in " << c.mask;
}

TEST (PitchClassMasks, DegreesCarryFromOneScaleToAnother)
{
    struct Transpose
    {
        int note, from, to, shift, expected;
    };
    const Transpose transposes[] = {
        { 64, cMajor, cMinor, 0, 63 }, // E in C major is Eb in C minor
        { 71, cMajor, cMinor, 0, 70 },
        { 61, cMajor, cMinor, 0, 60 }, // snapped to C first
        { 60, cMajor, cMinor, 1, 62 },
        { 60, cMajor, cMinor, -1, 58 },
        { 60, cMajor, dMajor, 0, 61 }, // degree 35 of D major counted from C is C#
        { 60, cMajor, cMajor, 7, 72 },
        { 60, empty, cMajor, 0, 103 }, // an empty source passes the note on as the degree
        { 60, cMajor, empty, 0, 35 },
    };
    for (const auto& c : transposes)
        EXPECT_EQ (transposeByDegrees (c.note, c.from, c.to, c.shift), c.expected)
            << c.note << " from " << c.from << " to " << c.to << " shift " << c.shift;

    struct Shift
    {
        int from, to, expected;
    };
    const Shift shifts[] = {
        { cMajor, cMinor, 0 }, // every degree onto the same degree
        { cMajor, dMajor, 0 },
        { cMinor, rotateMask (cMajor, 4), -1 }, // E major's degree 0 is C#, one below C
        { cMinor, rotateMask (cMajor, 11), -1 },
        { maskOf ({ 5, 11 }), maskOf ({ 0, 6 }), 1 }, // upward
        { maskOf ({ 0, 6 }), maskOf ({ 5, 11 }), -1 },
        { cMajor, rotateMask (cMajor, 6), 0 }, // 0 and -1 cost the same: the smaller shift wins
        { empty, cMajor, 0 },
        { onlyC, 2048, 0 }, // a single tone only tries 0
    };
    for (const auto& c : shifts)
        EXPECT_EQ (bestDegreeShift (c.from, c.to), c.expected) << c.from << " to " << c.to;
}

TEST (PitchClassMasks, FindScaleIndexLooksUpRotatedMasks)
{
    for (int root = 0; root < 12; ++root)
    {
        for (int i = 0; i < numTableScales; ++i)
        {
            const int expected = i == 36 ? 8 : i; // rows 8 and 36 share a mask: the first is found
            EXPECT_EQ (findScaleIndex (root, rotateMask (scaleTable[static_cast<size_t> (i)].mask, root)), expected)
                << scaleTable[static_cast<size_t> (i)].name << " root " << root;
        }
    }

    EXPECT_EQ (findScaleIndex (0, chromaticMask), 0);
    EXPECT_EQ (findScaleIndex (7, chromaticMask), 0);
    EXPECT_EQ (findScaleIndex (0, cMajor), 21);
    EXPECT_EQ (findScaleIndex (9, cMajor), 1);  // the same pitch classes from A: minor
    EXPECT_EQ (findScaleIndex (0, 2477), 16);   // C harmonic minor ...
    EXPECT_EQ (findScaleIndex (5, 2477), 8);    // ... is Dorian #4 from F
    EXPECT_EQ (findScaleIndex (3, cMajor), -1); // the root is not in the mask
    EXPECT_EQ (findScaleIndex (0, maskOf ({ 0, 4, 7 })), -1);
    EXPECT_EQ (findScaleIndex (0, empty), -1);
    EXPECT_EQ (findScaleIndex (14, dMajor), 21); // roots are taken mod 12
}
