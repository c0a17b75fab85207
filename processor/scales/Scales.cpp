#include "processor/scales/Scales.h"

#include <cstdlib>

const std::array<ScaleDefinition, numTableScales> scaleTable { {
    { "Chromatic", 4095 },
    { "Aeolian, Minor", 1453 },
    { "Altered, Diminished Whole Tone, Pomeroy, Super Locrian", 1371 },
    { "Arabian, Locrian Major", 1397 },
    { "Augmented Heptatonic", 2489 },
    { "Balinese", 2475 },
    { "Dominant, Mixolydian", 1717 },
    { "Dorian", 1709 },
    { "Dorian #4", 1741 },
    { "Dorian B2, Neopolitan Major", 2731 },
    { "Double Harmonic Lydian", 2515 },
    { "Double Harmonic Major, Gypsy", 2483 },
    { "Enigmatic", 3411 },
    { "Flamenco", 1243 },
    { "Half-Diminished, Locrian #2", 1389 },
    { "Harmonic Major", 2485 },
    { "Harmonic Minor", 2477 },
    { "Hindu, Melodic Minor Fifth Mode, Mixolydian B6m", 1461 },
    { "Hungarian Major", 1753 },
    { "Hungarian Minor", 2509 },
    { "Ionian Augmented", 2869 },
    { "Ionian, Major", 2741 },
    { "Leading Whole Tone", 3413 },
    { "Locrian", 1387 },
    { "Lydian", 2773 },
    { "Lydian #9", 2777 },
    { "Lydian Augmented", 2901 },
    { "Lydian B7, Lydian Dominant", 1749 },
    { "Lydian Diminished", 2765 },
    { "Lydian Minor", 1493 },
    { "Melodic Minor", 2733 },
    { "Melodic Minor Second Mode", 1707 },
    { "Oriental", 1651 },
    { "Persian", 2419 },
    { "Phrygian", 1451 },
    { "Phrygian Dominant, Phrygian Major, Spanish", 1459 },
    { "Romanian Minor", 1741 },
    { "Todi Raga", 2507 },
} };

juce::StringArray makeScaleNames()
{
    juce::StringArray names;
    for (const auto& row : scaleTable)
        names.add (row.name);
    names.add ("Custom");
    return names;
}

//==============================================================================
namespace
{
constexpr unsigned pitchClassBits = 4095u;

int pitchClassOf (int note) noexcept
{
    return ((note % 12) + 12) % 12;
}

/** floor (a / b) for b > 0: C++ division truncates towards zero, degrees and octaves must not. */
int floorDivide (int a, int b) noexcept
{
    const int quotient = a / b;
    return (a % b < 0) ? quotient - 1 : quotient;
}

/** Bits 12..23 folded onto 0..11, as a rotation left by 0 does. */
unsigned foldedMask (int mask) noexcept
{
    const auto bits = static_cast<unsigned> (mask);
    return (bits | (bits >> 12)) & pitchClassBits;
}

/** The root-relative form of an absolute mask: the rotation that undoes rotateMask. */
int toRootRelative (int mask, int root) noexcept
{
    return rotateMask (mask, (12 - pitchClassOf (root)) % 12);
}

int countBits (unsigned bits) noexcept
{
    return juce::countNumberOfBits (static_cast<juce::uint32> (bits));
}
} // namespace

int rotateMask (int mask, int root) noexcept
{
    // Shifts on unsigned bits: a corrupt negative mask must not shift into undefined behaviour.
    const auto bits = static_cast<unsigned> (mask);
    const auto r = static_cast<unsigned> (pitchClassOf (root));
    return static_cast<int> (((bits << r) | (bits >> (12u - r))) & pitchClassBits);
}

int countScaleTones (int mask) noexcept
{
    return countBits (static_cast<unsigned> (mask) & pitchClassBits);
}

bool scaleContains (int mask, int note) noexcept
{
    return ((static_cast<unsigned> (mask) >> pitchClassOf (note)) & 1u) != 0;
}

int snapToScale (int note, int mask) noexcept
{
    if ((static_cast<unsigned> (mask) & pitchClassBits) == 0 || scaleContains (mask, note))
        return note;

    // Look below before above at each distance, so a tie goes to the lower tone.
    for (int distance = 1; distance < 12; ++distance)
    {
        if (scaleContains (mask, note - distance))
            return note - distance;
        if (scaleContains (mask, note + distance))
            return note + distance;
    }
    return note;
}

int noteToDegree (int note, int root, int mask) noexcept
{
    const auto relative = static_cast<unsigned> (toRootRelative (mask, root));
    const int tones = countBits (relative);
    if (tones == 0)
        return note;

    const int distance = note - root;
    const int octave = floorDivide (distance, 12);
    const int semitone = distance - 12 * octave;
    // The tones strictly below the semitone: a note outside the scale takes the degree of the tone above.
    return tones * octave + countBits (relative & ((1u << semitone) - 1u));
}

int degreeToNote (int degree, int mask) noexcept
{
    const unsigned bits = foldedMask (mask);
    const int tones = countBits (bits);
    if (tones == 0)
        return degree;

    const int octave = floorDivide (degree, tones);
    int remaining = degree - tones * octave;
    for (int position = 0; position < 12; ++position)
    {
        if ((bits >> position) & 1u)
        {
            if (remaining == 0)
                return position + 12 * octave;
            --remaining;
        }
    }
    jassertfalse; // remaining < tones, so one of the set bits is reached
    return degree;
}

int moveByScaleSteps (int note, int steps, int mask) noexcept
{
    if ((static_cast<unsigned> (mask) & pitchClassBits) == 0)
        return note;

    const int direction = steps > 0 ? 1 : -1;
    for (int step = 0; step != steps; step += direction)
    {
        note += direction;
        // Terminates within an octave: the mask holds at least one pitch class.
        while (! scaleContains (mask, note))
            note += direction;
    }
    return note;
}

int scaleStepDistance (int from, int to, int mask) noexcept
{
    int semitones = pitchClassOf (to - from);
    if (semitones > 6)
        semitones -= 12;

    const int direction = semitones > 0 ? 1 : -1;
    int steps = 0;
    for (int note = from; note != from + semitones;)
    {
        note += direction;
        if (scaleContains (mask, note))
            steps += direction;
    }
    return steps;
}

int transposeByDegrees (int note, int maskFrom, int maskTo, int shift) noexcept
{
    return degreeToNote (noteToDegree (snapToScale (note, maskFrom), 0, maskFrom) + shift, maskTo);
}

int bestDegreeShift (int maskFrom, int maskTo) noexcept
{
    const auto from = static_cast<int> (foldedMask (maskFrom));
    const auto to = static_cast<int> (foldedMask (maskTo));
    const int tones = countBits (static_cast<unsigned> (from));
    if (tones == 0)
        return 0;

    auto cost = [&] (int shift)
    {
        int sum = 0;
        for (int degree = 0; degree < tones; ++degree)
            sum += std::abs (degreeToNote (degree, from) - degreeToNote (degree + shift, to));
        return sum;
    };

    // Candidates 0, +1, -1, +2, -2, ...: only a strictly smaller cost replaces the best so far, so the
    // smaller shift wins a tie and an upward shift wins over the downward one of the same size.
    int bestShift = 0;
    int bestCost = cost (0);
    for (int size = 1; size < tones; ++size)
    {
        for (const int shift : { size, -size })
        {
            const int shiftCost = cost (shift);
            if (shiftCost < bestCost)
            {
                bestCost = shiftCost;
                bestShift = shift;
            }
        }
    }
    return bestShift;
}

int findScaleIndex (int root, int mask) noexcept
{
    const int relative = toRootRelative (mask, root);
    for (int index = 0; index < numTableScales; ++index)
        if (scaleTable[static_cast<size_t> (index)].mask == relative)
            return index;
    return -1;
}
