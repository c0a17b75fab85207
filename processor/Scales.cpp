/*
 * Holds the built-in scales as name and bit-mask rows, and derives the choice list from the same
 * rows, so a name's index is also its row number.
 */
#include "processor/Scales.h"

// Bit 0 is the root, so 2741 = 1 + 4 + 16 + 32 + 128 + 512 + 2048 gives semitones 0, 2, 4, 5, 7, 9
// and 11. Moving a row changes which scale an index selects.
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
    // Must come last: after the 38 rows, indices 0 to 37, it lands on customScaleIndex.
    names.add ("Custom");
    return names;
}
