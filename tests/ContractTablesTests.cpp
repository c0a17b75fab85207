// The engine's fixed tables, entry by entry, against transcriptions kept in this file.
//
// Each table below is typed in by hand, apart from the product's source and never copied from it, so a
// swapped or mistyped entry on either side shows up as a difference.
#include "processor/emission/ChordRootTable.h"
#include "processor/shell/OlvantoAudioProcessor.h"
#include "processor/scales/Scales.h"
#include "processor/emission/VelocityLaneTable.h"

#include "support/ModelFixtures.h"
#include "support/EngineInspector.h"

#include <gtest/gtest.h>

#include <vector>

using namespace olvanto;

namespace
{
//==============================================================================
// Density ranks: rows 0..2 bass, melody, fx; rows 3..13 the drum lanes BD .. CY.
constexpr int expectedDensityRanks[14][16] = {

    { 0, 15, 7, 9, 5, 14, 2, 8, 1, 13, 6, 10, 3, 12, 4, 11 }, // bass
    { 0, 15, 7, 10, 2, 14, 5, 8, 1, 13, 6, 9, 3, 12, 4, 11 }, // melody
    { 0, 15, 7, 9, 2, 13, 5, 10, 3, 14, 6, 11, 1, 12, 4, 8 }, // fx
    { 0, 15, 7, 12, 3, 13, 5, 8, 1, 10, 4, 11, 2, 14, 6, 9 }, // BD
    { 13, 14, 12, 9, 0, 15, 7, 10, 5, 11, 4, 6, 1, 8, 2, 3 }, // SD
    { 1, 9, 4, 13, 0, 10, 5, 12, 2, 8, 6, 14, 3, 11, 7, 15 }, // CH
    { 7, 12, 3, 14, 5, 11, 2, 15, 6, 10, 1, 8, 4, 13, 0, 9 }, // OH
    { 12, 15, 10, 9, 11, 14, 6, 13, 5, 3, 2, 7, 0, 4, 1, 8 }, // LT
    { 12, 15, 10, 9, 11, 14, 6, 13, 5, 3, 2, 7, 0, 4, 1, 8 }, // MT
    { 12, 15, 10, 9, 11, 14, 6, 13, 5, 3, 2, 7, 0, 4, 1, 8 }, // HT
    { 13, 14, 12, 9, 0, 15, 7, 10, 5, 11, 4, 6, 1, 8, 2, 3 }, // RS
    { 13, 14, 12, 9, 0, 15, 7, 10, 5, 11, 4, 6, 1, 8, 2, 3 }, // CP
    { 12, 15, 10, 9, 11, 14, 6, 13, 5, 3, 2, 7, 0, 4, 1, 8 }, // CB
    { 0, 15, 3, 14, 2, 8, 7, 11, 1, 12, 6, 10, 4, 13, 5, 9 }, // CY
};

// Velocity rows of a drum hit (length code 1): step, p(low), p(mid), p(high).
struct VelocityRow
{
    // Passed to velocityLaneRow together with length code 1, so the row number comes from the
    // product's own function here. The telling rows of the same test work out their row number by
    // hand instead.
    int step;
    // Columns 0, 1 and 2 of a velocityLaneTable row, in that order. They are likelihoods rounded
    // to four decimals, so a row adds up to 1 within 0.0001: step 1 gives 0.0339 + 0.6533 + 0.3128
    // = 1.0000 and step 0 gives 0.9999. A sum further off points to a typing slip.
    float low, mid, high;
};
// clang-format off
constexpr VelocityRow expectedDrumHitVelocityRows[] = {

    { 0, 0.0296f, 0.5615f, 0.4088f },
    { 1, 0.0339f, 0.6533f, 0.3128f },
    { 2, 0.0500f, 0.5787f, 0.3713f },
    { 3, 0.0367f, 0.6296f, 0.3337f },
    { 4, 0.0401f, 0.5668f, 0.3931f },
    { 5, 0.0542f, 0.5732f, 0.3727f },
    { 6, 0.0576f, 0.5617f, 0.3807f },
    { 7, 0.0344f, 0.6003f, 0.3652f },
    { 8, 0.0393f, 0.5812f, 0.3795f },
    { 9, 0.0898f, 0.6089f, 0.3013f },
    { 10, 0.0371f, 0.6119f, 0.3509f },
    { 11, 0.0662f, 0.5609f, 0.3729f },
    { 12, 0.0431f, 0.5783f, 0.3787f },
    { 13, 0.0479f, 0.6611f, 0.2910f },
    { 14, 0.0369f, 0.6143f, 0.3488f },
    { 15, 0.0463f, 0.6047f, 0.3490f },
};
// clang-format on

// Chord-root likelihoods: upper degree, lower degree (7 = absent), then roots 0..6.
struct ChordRootRow
{
    // The first two indices of chordRootTable. Both run from 0 to 7, so { 0, 7 } has an upper
    // degree and no lower one, and { 7, 7 } has neither.
    int upper, lower;
    // The likelihood of root r stands at roots[r]. With both degrees 0, for example, root 0 gets
    // 0.8671 and the other six roots share the rest.
    float roots[7];
};
// Eight upper by eight lower values make 64 rows. The test looks entries up by a row's own upper
// and lower, so the order of rows is free, but it checks just the row count: a pair typed twice
// would leave some other pair uncompared.
const ChordRootRow expectedChordRoots[] = {

    { 0, 0, { 0.8671f, 0.0155f, 0.0145f, 0.0736f, 0.0104f, 0.0154f, 0.0035f } },
    { 0, 1, { 0.1814f, 0.4979f, 0.0095f, 0.1902f, 0.0805f, 0.0276f, 0.0128f } },
    { 0, 2, { 0.5423f, 0.0169f, 0.1811f, 0.0831f, 0.0224f, 0.1459f, 0.0083f } },
    { 0, 3, { 0.0829f, 0.0487f, 0.0052f, 0.8061f, 0.0137f, 0.0354f, 0.0081f } },
    { 0, 4, { 0.5221f, 0.0397f, 0.0255f, 0.0700f, 0.3030f, 0.0232f, 0.0164f } },
    { 0, 5, { 0.1951f, 0.0853f, 0.0098f, 0.1394f, 0.0148f, 0.5503f, 0.0053f } },
    { 0, 6, { 0.2800f, 0.0532f, 0.0797f, 0.0519f, 0.1698f, 0.0413f, 0.3240f } },
    { 0, 7, { 0.5193f, 0.0631f, 0.0287f, 0.2086f, 0.0567f, 0.0987f, 0.0248f } },
    { 1, 0, { 0.7788f, 0.0415f, 0.0279f, 0.0936f, 0.0294f, 0.0165f, 0.0124f } },
    { 1, 1, { 0.0660f, 0.6306f, 0.0096f, 0.0850f, 0.1661f, 0.0105f, 0.0322f } },
    { 1, 2, { 0.2714f, 0.0360f, 0.3625f, 0.0546f, 0.1649f, 0.1025f, 0.0080f } },
    { 1, 3, { 0.0623f, 0.1484f, 0.0075f, 0.6843f, 0.0478f, 0.0265f, 0.0232f } },
    { 1, 4, { 0.1394f, 0.0471f, 0.0429f, 0.0290f, 0.6960f, 0.0080f, 0.0377f } },
    { 1, 5, { 0.1433f, 0.3231f, 0.0162f, 0.1129f, 0.0651f, 0.3251f, 0.0143f } },
    { 1, 6, { 0.0772f, 0.0642f, 0.0742f, 0.0091f, 0.3859f, 0.0130f, 0.3764f } },
    { 1, 7, { 0.2483f, 0.1920f, 0.0461f, 0.1290f, 0.2802f, 0.0579f, 0.0465f } },
    { 2, 0, { 0.8967f, 0.0098f, 0.0293f, 0.0289f, 0.0089f, 0.0238f, 0.0026f } },
    { 2, 1, { 0.1615f, 0.4906f, 0.0297f, 0.1108f, 0.1379f, 0.0438f, 0.0257f } },
    { 2, 2, { 0.2806f, 0.0253f, 0.5191f, 0.0285f, 0.0320f, 0.1098f, 0.0046f } },
    { 2, 3, { 0.1210f, 0.0576f, 0.0137f, 0.6853f, 0.0156f, 0.0948f, 0.0119f } },
    { 2, 4, { 0.4498f, 0.0310f, 0.0815f, 0.0318f, 0.3611f, 0.0197f, 0.0250f } },
    { 2, 5, { 0.2079f, 0.0461f, 0.0182f, 0.0724f, 0.0176f, 0.6337f, 0.0041f } },
    { 2, 6, { 0.1763f, 0.0444f, 0.2901f, 0.0267f, 0.1810f, 0.0515f, 0.2299f } },
    { 2, 7, { 0.5399f, 0.0712f, 0.0897f, 0.0967f, 0.0688f, 0.1092f, 0.0245f } },
    { 3, 0, { 0.5956f, 0.0561f, 0.0187f, 0.2731f, 0.0131f, 0.0165f, 0.0269f } },
    { 3, 1, { 0.0494f, 0.6584f, 0.0105f, 0.1544f, 0.0902f, 0.0094f, 0.0278f } },
    { 3, 2, { 0.2612f, 0.0433f, 0.3926f, 0.1656f, 0.0496f, 0.0634f, 0.0243f } },
    { 3, 3, { 0.0532f, 0.0591f, 0.0053f, 0.8242f, 0.0172f, 0.0222f, 0.0188f } },
    { 3, 4, { 0.2053f, 0.0849f, 0.0447f, 0.0923f, 0.4909f, 0.0075f, 0.0745f } },
    { 3, 5, { 0.1312f, 0.3531f, 0.0124f, 0.2353f, 0.0201f, 0.2365f, 0.0114f } },
    { 3, 6, { 0.0656f, 0.0797f, 0.0875f, 0.0448f, 0.1337f, 0.0151f, 0.5735f } },
    { 3, 7, { 0.2150f, 0.1665f, 0.0472f, 0.3631f, 0.0902f, 0.0589f, 0.0591f } },
    { 4, 0, { 0.8963f, 0.0087f, 0.0286f, 0.0370f, 0.0144f, 0.0094f, 0.0055f } },
    { 4, 1, { 0.1340f, 0.3464f, 0.0351f, 0.1051f, 0.3226f, 0.0086f, 0.0482f } },
    { 4, 2, { 0.2938f, 0.0070f, 0.5502f, 0.0283f, 0.0779f, 0.0390f, 0.0037f } },
    { 4, 3, { 0.1427f, 0.0631f, 0.0220f, 0.6872f, 0.0359f, 0.0356f, 0.0135f } },
    { 4, 4, { 0.2548f, 0.0309f, 0.0536f, 0.0296f, 0.5964f, 0.0087f, 0.0261f } },
    { 4, 5, { 0.3405f, 0.0959f, 0.0363f, 0.0941f, 0.0663f, 0.3553f, 0.0117f } },
    { 4, 6, { 0.1561f, 0.0235f, 0.2204f, 0.0339f, 0.3773f, 0.0195f, 0.1692f } },
    { 4, 7, { 0.4954f, 0.0525f, 0.0905f, 0.1036f, 0.1896f, 0.0501f, 0.0182f } },
    { 5, 0, { 0.6247f, 0.0482f, 0.0223f, 0.2260f, 0.0139f, 0.0609f, 0.0041f } },
    { 5, 1, { 0.0613f, 0.6575f, 0.0109f, 0.1470f, 0.0945f, 0.0186f, 0.0102f } },
    { 5, 2, { 0.2569f, 0.0392f, 0.2906f, 0.0765f, 0.0533f, 0.2792f, 0.0043f } },
    { 5, 3, { 0.0541f, 0.0722f, 0.0032f, 0.8224f, 0.0103f, 0.0335f, 0.0044f } },
    { 5, 4, { 0.2596f, 0.0765f, 0.0403f, 0.0749f, 0.4869f, 0.0366f, 0.0252f } },
    { 5, 5, { 0.1228f, 0.1431f, 0.0106f, 0.1230f, 0.0217f, 0.5762f, 0.0027f } },
    { 5, 6, { 0.1169f, 0.0878f, 0.1233f, 0.1027f, 0.2874f, 0.0553f, 0.2265f } },
    { 5, 7, { 0.2322f, 0.1611f, 0.0313f, 0.3027f, 0.0803f, 0.1804f, 0.0121f } },
    { 6, 0, { 0.7217f, 0.0182f, 0.1019f, 0.0605f, 0.0408f, 0.0199f, 0.0370f } },
    { 6, 1, { 0.0645f, 0.2312f, 0.0461f, 0.0532f, 0.4929f, 0.0211f, 0.0909f } },
    { 6, 2, { 0.1100f, 0.0080f, 0.7099f, 0.0194f, 0.1035f, 0.0404f, 0.0089f } },
    { 6, 3, { 0.0901f, 0.0920f, 0.0318f, 0.5316f, 0.0759f, 0.0389f, 0.1397f } },
    { 6, 4, { 0.0860f, 0.0287f, 0.0744f, 0.0126f, 0.7348f, 0.0093f, 0.0542f } },
    { 6, 5, { 0.1549f, 0.0605f, 0.0662f, 0.0877f, 0.0697f, 0.5331f, 0.0279f } },
    { 6, 6, { 0.0913f, 0.0575f, 0.1481f, 0.0147f, 0.1952f, 0.0157f, 0.4776f } },
    { 6, 7, { 0.2246f, 0.0410f, 0.1693f, 0.1029f, 0.2865f, 0.0715f, 0.1042f } },
    { 7, 0, { 0.8189f, 0.0243f, 0.0275f, 0.0797f, 0.0222f, 0.0199f, 0.0075f } },
    { 7, 1, { 0.1274f, 0.5164f, 0.0176f, 0.1270f, 0.1680f, 0.0203f, 0.0233f } },
    { 7, 2, { 0.3085f, 0.0236f, 0.4524f, 0.0569f, 0.0579f, 0.0925f, 0.0082f } },
    { 7, 3, { 0.1062f, 0.0672f, 0.0104f, 0.7376f, 0.0231f, 0.0408f, 0.0146f } },
    { 7, 4, { 0.2736f, 0.0441f, 0.0518f, 0.0469f, 0.5445f, 0.0145f, 0.0245f } },
    { 7, 5, { 0.2014f, 0.1415f, 0.0167f, 0.1150f, 0.0317f, 0.4847f, 0.0090f } },
    { 7, 6, { 0.1604f, 0.0448f, 0.1353f, 0.0422f, 0.1991f, 0.0252f, 0.3930f } },
    { 7, 7, { 0.4082f, 0.0885f, 0.0656f, 0.1801f, 0.1275f, 0.0873f, 0.0427f } },
};

// The named scales: index, name, root-relative mask, and the same mask as semitones above the root.
struct ScaleRow
{
    int index;
    // One scale may carry several names, parted by commas. The whole text is compared as a single
    // string, so the order of the names and the spacing count too.
    const char* name;
    // Bit s is set when the scale holds the note s semitones above the root. Major, { 0, 2, 4, 5,
    // 7, 9, 11 }, gives 1 + 4 + 16 + 32 + 128 + 512 + 2048 = 2741.
    int mask;
    // A second, independent spelling of the mask. The scale test rebuilds the mask from it first,
    // so a mistyped number is caught inside this table before the product is compared.
    std::vector<int> semitones;
};
// The vector member keeps this array const rather than constexpr. Masks need not be unique: rows 8
// and 36 both hold 1741 under different names, so a scale can't be identified by its mask alone.
const ScaleRow expectedScales[] = {

    { 0, "Chromatic", 4095, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } },
    { 1, "Aeolian, Minor", 1453, { 0, 2, 3, 5, 7, 8, 10 } },
    { 2, "Altered, Diminished Whole Tone, Pomeroy, Super Locrian", 1371, { 0, 1, 3, 4, 6, 8, 10 } },
    { 3, "Arabian, Locrian Major", 1397, { 0, 2, 4, 5, 6, 8, 10 } },
    { 4, "Augmented Heptatonic", 2489, { 0, 3, 4, 5, 7, 8, 11 } },
    { 5, "Balinese", 2475, { 0, 1, 3, 5, 7, 8, 11 } },
    { 6, "Dominant, Mixolydian", 1717, { 0, 2, 4, 5, 7, 9, 10 } },
    { 7, "Dorian", 1709, { 0, 2, 3, 5, 7, 9, 10 } },
    { 8, "Dorian #4", 1741, { 0, 2, 3, 6, 7, 9, 10 } },
    { 9, "Dorian B2, Neopolitan Major", 2731, { 0, 1, 3, 5, 7, 9, 11 } },
    { 10, "Double Harmonic Lydian", 2515, { 0, 1, 4, 6, 7, 8, 11 } },
    { 11, "Double Harmonic Major, Gypsy", 2483, { 0, 1, 4, 5, 7, 8, 11 } },
    { 12, "Enigmatic", 3411, { 0, 1, 4, 6, 8, 10, 11 } },
    { 13, "Flamenco", 1243, { 0, 1, 3, 4, 6, 7, 10 } },
    { 14, "Half-Diminished, Locrian #2", 1389, { 0, 2, 3, 5, 6, 8, 10 } },
    { 15, "Harmonic Major", 2485, { 0, 2, 4, 5, 7, 8, 11 } },
    { 16, "Harmonic Minor", 2477, { 0, 2, 3, 5, 7, 8, 11 } },
    { 17, "Hindu, Melodic Minor Fifth Mode, Mixolydian B6m", 1461, { 0, 2, 4, 5, 7, 8, 10 } },
    { 18, "Hungarian Major", 1753, { 0, 3, 4, 6, 7, 9, 10 } },
    { 19, "Hungarian Minor", 2509, { 0, 2, 3, 6, 7, 8, 11 } },
    { 20, "Ionian Augmented", 2869, { 0, 2, 4, 5, 8, 9, 11 } },
    { 21, "Ionian, Major", 2741, { 0, 2, 4, 5, 7, 9, 11 } },
    { 22, "Leading Whole Tone", 3413, { 0, 2, 4, 6, 8, 10, 11 } },
    { 23, "Locrian", 1387, { 0, 1, 3, 5, 6, 8, 10 } },
    { 24, "Lydian", 2773, { 0, 2, 4, 6, 7, 9, 11 } },
    { 25, "Lydian #9", 2777, { 0, 3, 4, 6, 7, 9, 11 } },
    { 26, "Lydian Augmented", 2901, { 0, 2, 4, 6, 8, 9, 11 } },
    { 27, "Lydian B7, Lydian Dominant", 1749, { 0, 2, 4, 6, 7, 9, 10 } },
    { 28, "Lydian Diminished", 2765, { 0, 2, 3, 6, 7, 9, 11 } },
    { 29, "Lydian Minor", 1493, { 0, 2, 4, 6, 7, 8, 10 } },
    { 30, "Melodic Minor", 2733, { 0, 2, 3, 5, 7, 9, 11 } },
    { 31, "Melodic Minor Second Mode", 1707, { 0, 1, 3, 5, 7, 9, 10 } },
    { 32, "Oriental", 1651, { 0, 1, 4, 5, 6, 9, 10 } },
    { 33, "Persian", 2419, { 0, 1, 4, 5, 6, 8, 11 } },
    { 34, "Phrygian", 1451, { 0, 1, 3, 5, 7, 8, 10 } },
    { 35, "Phrygian Dominant, Phrygian Major, Spanish", 1459, { 0, 1, 4, 5, 7, 8, 10 } },
    { 36, "Romanian Minor", 1741, { 0, 2, 3, 6, 7, 9, 10 } },
    { 37, "Todi Raga", 2507, { 0, 1, 3, 6, 7, 8, 11 } },
};
} // namespace

namespace
{
//==============================================================================
// The parameter layout in host order.
enum class Kind
{
    // The four kinds stand for AudioParameterFloat, AudioParameterInt, AudioParameterChoice and
    // AudioParameterBool. The layout test turns a kind into a dynamic_cast to that class.
    floating,
    integer,
    choice,
    toggle
};

struct ParameterRow
{
    const char* id;
    const char* name;
    Kind kind;
    // For a choice the range runs over indices, so high is the number of texts minus one: "scale"
    // ends at 38 because it offers 39 names.
    float low, high, step; // the plain range; step 0 = continuous (floats only)
    float defaultValue;    // plain value: a choice's index, a toggle's 0 or 1
};

// A row's position is the parameter's index in the processor's own list, so a new parameter needs
// its row at the same place here; put elsewhere, it makes the rows between the two places fail as
// well. Note limits are choice indices equal to the note number: the defaults 48 and 72 read as C2
// and C4.
const std::vector<ParameterRow> expectedLayout = {
    { "model", "Model", Kind::choice, 0, 0, 1, 0 }, // one "No models" choice without a catalog
    { "velocitylo", "Velocity Low", Kind::integer, 0, 127, 1, 64 },
    { "velocitymid", "Velocity Mid", Kind::integer, 0, 127, 1, 100 },
    { "velocityhi", "Velocity High", Kind::integer, 0, 127, 1, 127 },
    { "continuity", "Continuity", Kind::floating, 0, 1, 0, 0.9f },
    { "minduration", "Duration Min", Kind::integer, 1, 16, 1, 1 },
    { "maxduration", "Duration Max", Kind::integer, 1, 16, 1, 16 },
    { "temperature", "Chaos", Kind::floating, 0.1f, 2, 0.01f, 1 },
    { "topp", "Focus", Kind::floating, 0.1f, 1, 0.01f, 1 },
    { "variation", "Variation", Kind::floating, 0, 1, 0, 0.3f },
    { "barboundary", "Bar Boundary", Kind::toggle, 0, 1, 1, 1 },
    { "keepbars", "Keep Bars", Kind::toggle, 0, 1, 1, 0 },
    { "drumkit", "Kit", Kind::choice, 0, 2, 1, 0 },
    { "lock", "Lock", Kind::floating, -1, 1, 0.01f, 0 },
    { "repeat", "Repeat", Kind::floating, -1, 1, 0.01f, 0 },
    { "minnote", "Note Range Min", Kind::choice, 0, 127, 1, 48 },
    { "maxnote", "Note Range Max", Kind::choice, 0, 127, 1, 72 },
    { "density", "Density", Kind::floating, 0, 1, 0, 1 },
    { "minvelbd", "BD Threshold", Kind::integer, 0, 127, 1, 0 },
    { "minvelsd", "SD Threshold", Kind::integer, 0, 127, 1, 0 },
    { "minvelch", "CH Threshold", Kind::integer, 0, 127, 1, 0 },
    { "minveloh", "OH Threshold", Kind::integer, 0, 127, 1, 0 },
    { "minvelpc1", "PC1 Threshold", Kind::integer, 0, 127, 1, 0 },
    { "minvelpc2", "PC2 Threshold", Kind::integer, 0, 127, 1, 0 },
    { "notebd", "BD Note", Kind::integer, 0, 127, 1, 36 },
    { "notesd", "SD Note", Kind::integer, 0, 127, 1, 38 },
    { "notech", "CH Note", Kind::integer, 0, 127, 1, 42 },
    { "noteoh", "OH Note", Kind::integer, 0, 127, 1, 46 },
    { "notelt", "LT Note", Kind::integer, 0, 127, 1, 43 },
    { "notemt", "MT Note", Kind::integer, 0, 127, 1, 47 },
    { "noteht", "HT Note", Kind::integer, 0, 127, 1, 50 },
    { "noters", "RS Note", Kind::integer, 0, 127, 1, 37 },
    { "notecp", "CP Note", Kind::integer, 0, 127, 1, 39 },
    { "notecb", "CB Note", Kind::integer, 0, 127, 1, 56 },
    { "notecy", "CY Note", Kind::integer, 0, 127, 1, 49 },
    { "maxpoly", "Voices", Kind::integer, 1, 10, 1, 1 },
    { "inversion", "Inversion", Kind::integer, 0, 3, 1, 0 },
    { "chordhold", "Hold", Kind::toggle, 0, 1, 1, 1 },
    { "norest", "No Rest", Kind::toggle, 0, 1, 1, 0 },
    { "fourfloor", "Force 4/4", Kind::toggle, 0, 1, 1, 0 },
    { "fourstyle", "4/4 Style", Kind::toggle, 0, 1, 1, 0 },
    { "acidstyle", "Acid", Kind::toggle, 0, 1, 1, 0 },
    { "playeverybar", "Every Bar", Kind::integer, 1, 8, 1, 1 },
    { "shiftbar", "Bar Offset", Kind::integer, 0, 8, 1, 0 },
    { "exportbars", "Export Bars", Kind::choice, 0, 4, 1, 2 },
    { "scalemode", "Scale Mode", Kind::choice, 0, 3, 1, 0 },
    { "learnchannel", "Learn Channel", Kind::integer, 1, 16, 1, 16 },
    { "learnmode", "Learn Mode", Kind::choice, 0, 1, 1, 0 },
    { "scaleroot", "Scale Root", Kind::choice, 0, 11, 1, 0 },
    { "scale", "Scale", Kind::choice, 0, 38, 1, 0 },
};

// StringArray equality covers the number, order and letter case of the texts. Defaults in the
// layout are indices into these lists, so the 2 of "exportbars" means the text "4". The 128 texts
// of "minnote" and "maxnote" are left out because the layout test works them out by rule.
const std::vector<std::pair<const char*, juce::StringArray>> expectedChoiceTexts = {
    { "model", { "No models" } },
    { "drumkit", { "General", "House", "Breaks" } },
    { "exportbars", { "1", "2", "4", "8", "16" } },
    { "scalemode", { "Select", "Edit", "Auto", "Learn" } },
    { "learnmode", { "Auto", "Edit" } },
    { "scaleroot", { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" } },
};

//==============================================================================
// The control-change map: number, parameter ID (empty for the new-groove trigger), mode.
struct CcRow
{
    // Must lie in 0..127, as it indexes both ccBindings and the test's list of 128 flags.
    int number;
    const char* parameterId;
    int mode;
};

// These values are compared directly with binding.mode, so they must stay equal to the product's
// numbering. Continuous is not limited to float parameters: choices such as "model" and integers
// such as "maxpoly" use it too.
constexpr int continuous = 0, toggle = 1, trigger = 2;
// clang-format off
const std::vector<CcRow> expectedCcMap = {
    { 20, "continuity", continuous },  { 21, "topp", continuous },        { 22, "temperature", continuous },
    { 23, "model", continuous },       { 24, "drumkit", continuous },     { 25, "lock", continuous },
    { 26, "repeat", continuous },      { 27, "variation", continuous },   { 28, "maxpoly", continuous },
    { 29, "inversion", continuous },   { 30, "playeverybar", continuous }, { 31, "density", continuous },
    { 85, "chordhold", toggle },       { 86, "fourfloor", toggle },       { 87, "norest", toggle },
    { 88, "acidstyle", toggle },       { 89, "", trigger },               { 90, "barboundary", toggle },
    { 91, "keepbars", toggle },        { 102, "minduration", continuous }, { 103, "maxduration", continuous },
    { 104, "minnote", continuous },    { 105, "maxnote", continuous },    { 106, "velocitylo", continuous },
    { 107, "velocitymid", continuous }, { 108, "velocityhi", continuous }, { 109, "shiftbar", continuous },
    { 110, "scaleroot", continuous },  { 111, "scale", continuous },
};
// clang-format on

//==============================================================================
// Input drum classes by note number: class 0..5, or -1.
int expectedDrumClass (int note)
{
    // Class 4 is missing on purpose, since it takes whatever is left between 35 and 82. Note 41,
    // for instance, stands in no list and so falls into class 4.
    const std::vector<std::pair<int, std::vector<int>>> listed = {
        { 0, { 35, 36 } },
        { 1, { 37, 38, 39, 40 } },
        { 2, { 42, 44, 54, 69, 70, 80, 81, 82 } },
        { 3, { 46 } },
        { 5, { 49, 51, 52, 53, 55, 56, 57, 59 } },
    };
    // No note is listed twice, so the order of the lists doesn't affect the result.
    for (const auto& [drumClass, notes] : listed)
        if (std::find (notes.begin(), notes.end(), note) != notes.end())
            return drumClass;
    // Reached just by unlisted notes. The && binds tighter than the ?:, so both bounds are tested
    // before 4 is picked: 60 gives 4, while 34 and 83 give -1.
    return note >= 35 && note <= 82 ? 4 : -1;
}

// One weight per sixteenth of the bar: 4 on step 0, 3 on step 8, 2.5 on steps 4 and 12, 1.5 on the
// other even steps and 1 on odd steps.
constexpr double expectedMetricWeights[16] = { 4, 1, 1.5, 1, 2.5, 1, 1.5, 1, 3, 1, 1.5, 1, 2.5, 1, 1.5, 1 };

//==============================================================================
// The old model names that states of versions 1 and 2 refer to by index.
const char* const expectedOldModelNames[30] = {
    "drums_bass_plith",      "drums_bass_lakh",      "drums_drums_4otf_plith",  "drums_drums_4otf_lakh",
    "drums_drums_plith",     "drums_drums_lakh",     "drums_fx_plith",          "drums_fx_lakh",
    "drums_melody_plith",    "drums_melody_lakh",    "bass_bass_plith",         "bass_bass_lakh",
    "bass_drums_4otf_plith", "bass_drums_4otf_lakh", "bass_drums_plith",        "bass_drums_lakh",
    "bass_fx_plith",         "bass_fx_lakh",         "bass_melody_plith",       "bass_melody_lakh",
    "melody_bass_plith",     "melody_bass_lakh",     "melody_drums_4otf_plith", "melody_drums_4otf_lakh",
    "melody_drums_plith",    "melody_drums_lakh",    "melody_fx_plith",         "melody_fx_lakh",
    "melody_melody_plith",   "melody_melody_lakh",
};

//==============================================================================
// Model defaults: the values written for each output voice.
const std::vector<std::pair<const char*, std::vector<float>>> expectedPitchedDefaults = {
    // parameter       bass  melody  fx
    { "minnote", { 28, 60, 48 } },      { "maxnote", { 52, 84, 84 } },       { "maxpoly", { 1, 1, 3 } },
    { "minduration", { 1, 1, 2 } },     { "maxduration", { 8, 8, 16 } },     { "velocitylo", { 80, 70, 60 } },
    { "velocitymid", { 100, 95, 85 } }, { "velocityhi", { 120, 115, 105 } },
};

// The eleven note numbers equal the defaults in the parameter layout. A freshly built processor
// would therefore match them with nothing written, which is why the defaults test moves the
// parameters away first. The low and mid velocities, 80 and 105, do differ from the layout's 64
// and 100.
const std::vector<std::pair<const char*, float>> expectedDrumDefaults = {
    { "notebd", 36 }, { "notesd", 38 },     { "notech", 42 },       { "noteoh", 46 },      { "notelt", 43 },
    { "notemt", 47 }, { "noteht", 50 },     { "noters", 37 },       { "notecp", 39 },      { "notecb", 56 },
    { "notecy", 49 }, { "velocitylo", 80 }, { "velocitymid", 105 }, { "velocityhi", 127 },
};

// Reads a parameter in the units of the tables above rather than the host's 0..1. The ID has to
// exist in the layout, because the pointer is used without a check.
float plainOf (OlvantoAudioProcessor& processor, const char* id)
{
    auto* p = processor.parameters.getParameter (id);
    return p->convertFrom0to1 (p->getValue());
}

// Makes a catalog entry that has a name and voices but no model file behind it, which is enough
// for tests that look at defaults and selection. Voice numbers are 0 drums, 1 bass, 2 melody and 3
// fx.
ModelInfo catalogEntry (const juce::String& fileName, int inputVoice, int outputVoice, bool fourOnTheFloor = false)
{
    ModelInfo info;
    // Building the path doesn't touch the disk. It is made absolute because juce::File expects a
    // full path, and the old-state test later wraps this string in a juce::File to get the file
    // name back.
    info.file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("olvanto_no_such_folder")
                    .getChildFile (fileName)
                    .getFullPathName();
    info.inputVoice = inputVoice;
    info.outputVoice = outputVoice;
    info.fourOnTheFloor = fourOnTheFloor;
    return info;
}
} // namespace

//==============================================================================
TEST (ContractTables, DensityRanksHoldEveryRowOfTheTable)
{
    OlvantoAudioProcessor processor;
    EngineInspector engine { processor.engine };
    for (int row = 0; row < 14; ++row)
        for (int step = 0; step < 16; ++step)
            EXPECT_EQ (engine.densityRanks[row][step], expectedDensityRanks[row][step])
                << "row " << row << " step " << step;
}

// Compares the sixteen drum-hit rows in full, then samples five rows at other length codes, and
// finally counts the certain rows over the whole table. The count gives a rough check of rows that
// are not transcribed.
TEST (ContractTables, VelocityRowsOfDrumHitsAndTheTellingRows)
{
    for (const auto& row : expectedDrumHitVelocityRows)
    {
        const auto* p = velocityLaneTable[velocityLaneRow (row.step, 1)];
        EXPECT_FLOAT_EQ (p[0], row.low) << "step " << row.step;
        EXPECT_FLOAT_EQ (p[1], row.mid) << "step " << row.step;
        EXPECT_FLOAT_EQ (p[2], row.high) << "step " << row.step;
    }

    struct Telling
    {
        int lengthCode, step;
        float low, mid, high;
    };
    // The samples cover a first and a last step as well as both kinds of certainty: length code 8
    // at step 1 is surely high, and 12 at step 7 is surely low.
    const Telling telling[] = {
        { 0, 0, 0.1471f, 0.4904f, 0.3625f },
        { 4, 0, 0.0045f, 0.3887f, 0.6068f },
        { 4, 15, 0.1346f, 0.1250f, 0.7404f },
        { 8, 1, 0, 0, 1 },
        { 12, 7, 1, 0, 0 },
    };
    for (const auto& t : telling)
    {
        // Sixteen steps for each of sixteen length codes make the 256 rows. Code 4 at step 15 is
        // row 15 + 64 = 79; with the two factors mixed up it would be 4 + 240 = 244, so a swapped
        // layout shows up.
        const auto* p = velocityLaneTable[t.step + 16 * t.lengthCode];
        EXPECT_FLOAT_EQ (p[0], t.low) << t.lengthCode << "/" << t.step;
        EXPECT_FLOAT_EQ (p[1], t.mid) << t.lengthCode << "/" << t.step;
        EXPECT_FLOAT_EQ (p[2], t.high) << t.lengthCode << "/" << t.step;
    }

    // Seventy of the 256 rows name one certain level.
    int certain = 0;
    // The exact comparison is deliberate: 1.0f has an exact float value, and a level of 0.9999
    // must not count as certain. As a row's likelihoods add up to about 1, a row can add at most
    // one to the count.
    for (int row = 0; row < 256; ++row)
        for (int level = 0; level < 3; ++level)
            certain += velocityLaneTable[row][level] == 1.0f ? 1 : 0;
    EXPECT_EQ (certain, 70);
}

TEST (ContractTables, ChordRootTableHoldsEveryEntry)
{
    ASSERT_EQ (std::size (expectedChordRoots), 64u);
    // EXPECT_FLOAT_EQ allows a few units in the last place of a float, far less than the 0.0001
    // step of the typed values, so a change in the fourth decimal still fails.
    for (const auto& row : expectedChordRoots)
        for (int root = 0; root < 7; ++root)
            EXPECT_FLOAT_EQ (chordRootTable[row.upper][row.lower][root], row.roots[root])
                << "upper " << row.upper << " lower " << row.lower << " root " << root;
}

TEST (ContractTables, ScaleTableNamesMasksAndChoices)
{
    // Equal sizes have to be settled before the loop, which uses row.index to index scaleTable.
    // The test stops here if they differ.
    ASSERT_EQ (scaleTable.size(), std::size (expectedScales));
    const auto names = makeScaleNames();
    // The list of names is one longer than the table: 38 scales plus "Custom" at index 38. This
    // agrees with the 0..38 range of the "scale" parameter in the layout.
    ASSERT_EQ (names.size(), 39);
    EXPECT_EQ (names[38], "Custom");
    for (const auto& row : expectedScales)
    {
        int fromSemitones = 0;
        for (int s : row.semitones)
            fromSemitones |= 1 << s;
        // Stops at a slip in this file's own row, so that it is reported as a transcription error
        // and not as a wrong product table. For row 1 the semitones give 1 + 4 + 8 + 32 + 128 +
        // 256 + 1024 = 1453.
        ASSERT_EQ (fromSemitones, row.mask) << "transcription of row " << row.index;
        // Turning both sides into juce::String makes the comparison one of text. Two plain char
        // pointers would be compared by address.
        EXPECT_EQ (juce::String (scaleTable[(size_t) row.index].name), juce::String (row.name)) << row.index;
        EXPECT_EQ (scaleTable[(size_t) row.index].mask, row.mask) << row.name;
        EXPECT_EQ (names[row.index], juce::String (row.name));
    }
}

TEST (ContractTables, ParameterLayoutIdsNamesRangesAndDefaults)
{
    // The empty catalog matters: it gives "model" its single "No models" choice, which the first
    // row of the layout and the list of choice texts both expect.
    OlvantoAudioProcessor processor (std::vector<ModelInfo> {});
    const auto& all = processor.getParameters();
    // An ASSERT, because the loop below indexes the processor's list by the expected row number.
    ASSERT_EQ ((size_t) all.size(), expectedLayout.size());

    for (size_t index = 0; index < expectedLayout.size(); ++index)
    {
        const auto& row = expectedLayout[index];
        // The host-facing list holds base-class pointers, and the ID, range and plain-value
        // conversions need RangedAudioParameter. The ASSERT after it keeps a failed cast from
        // being used.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (all[(int) index]);
        ASSERT_NE (p, nullptr) << index;
        SCOPED_TRACE (row.id);
        EXPECT_EQ (p->getParameterID(), juce::String (row.id)) << "at index " << index;
        EXPECT_EQ (p->getName (100), juce::String (row.name));

        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.low);
        EXPECT_FLOAT_EQ (range.end, row.high);
        EXPECT_FLOAT_EQ (range.interval, row.step);
        EXPECT_FLOAT_EQ (range.skew, 1.0f);
        // getDefaultValue returns the host's 0..1 value, so it is turned back into plain units
        // first. For "velocitylo" that means about 0.504 becomes 64 again. The small tolerance
        // absorbs float rounding on the way there and back.
        EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), row.defaultValue, 1e-6);

        // The range alone can't tell the kinds apart: "barboundary" and "learnmode" both run from
        // 0 to 1 in steps of 1, yet one is a toggle and the other a choice.
        switch (row.kind)
        {
            case Kind::floating: EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (p), nullptr); break;
            case Kind::integer: EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (p), nullptr); break;
            case Kind::choice: EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (p), nullptr); break;
            case Kind::toggle: EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (p), nullptr); break;
        }
    }

    for (const auto& [id, texts] : expectedChoiceTexts)
    {
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter (id));
        ASSERT_NE (choice, nullptr) << id;
        EXPECT_EQ (choice->choices, texts) << id;
    }

    // Note names: pitch class, then the octave n / 12 - 2.
    const juce::StringArray pitchClasses { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    for (const auto* id : { "minnote", "maxnote" })
    {
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter (id));
        // Settles the count before the loop reads 128 texts.
        ASSERT_EQ (choice->choices.size(), 128);
        // Integer division gives the octave: note 0 is "C-2", note 60 has 60 / 12 - 2 = 3, and
        // note 127 is pitch class 7 in octave 8, so "G8".
        for (int n = 0; n < 128; ++n)
            EXPECT_EQ (choice->choices[n], pitchClasses[n % 12] + juce::String (n / 12 - 2)) << id << " " << n;
    }
    // A fixed anchor beside the rule. If the octave offset were changed in both the product and
    // the loop above, this literal would still fail.
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter ("minnote"))->choices[60],
               "C3");
}

TEST (ContractTables, PercentTextOfTheThreeContinuousControls)
{
    OlvantoAudioProcessor processor (std::vector<ModelInfo> {});
    for (const auto* id : { "continuity", "variation", "density" })
    {
        auto* p = processor.parameters.getParameter (id);
        // getText takes a 0..1 value, so the plain value is converted first; the 10 is the longest
        // text allowed.
        EXPECT_EQ (p->getText (p->convertTo0to1 (0.9f), 10), "90%") << id;
        EXPECT_EQ (p->getText (p->convertTo0to1 (0.3f), 10), "30%") << id;
        // Typed text may have a leading space and no percent sign: " 90" must be read as 90
        // percent, so 0.9 and not 90.
        EXPECT_NEAR (p->convertFrom0to1 (p->getValueForText (" 90")), 0.9f, 1e-6) << id;
    }
    // The counterexample: this control shows its plain value with two decimals. Its range is 0.1
    // to 2, so 1.25 travels as about 0.605 in host units, and a text made from the host value
    // would be wrong.
    auto* temperature = processor.parameters.getParameter ("temperature");
    EXPECT_EQ (temperature->getText (temperature->convertTo0to1 (1.25f), 10), "1.25");
}

TEST (ContractTables, ControlChangeMapBindsEveryListedNumberAndNoOther)
{
    OlvantoAudioProcessor processor (std::vector<ModelInfo> {});
    // Filled while the expected rows are checked, then used by the second loop to pick out the
    // numbers that must have no binding. A number added to the product alone is caught there.
    std::vector<bool> listed (128, false);
    for (const auto& row : expectedCcMap)
    {
        listed[(size_t) row.number] = true;
        const auto& binding = processor.ccBindings[(size_t) row.number];
        SCOPED_TRACE (row.number);
        EXPECT_EQ (binding.mode, row.mode);
        // A trigger runs an action and has no parameter, so the two branches look at different
        // fields. Its empty parameterId is not read.
        if (row.mode == trigger)
        {
            EXPECT_EQ (binding.parameter, nullptr);
            EXPECT_TRUE ((bool) binding.action);
        }
        else
        {
            ASSERT_NE (binding.parameter, nullptr);
            EXPECT_EQ (binding.parameter->getParameterID(), juce::String (row.parameterId));
        }
    }
    for (int number = 0; number < 128; ++number)
        if (! listed[(size_t) number])
        {
            EXPECT_TRUE (processor.ccBindings[(size_t) number].parameter == nullptr
                         && ! processor.ccBindings[(size_t) number].action)
                << number;
        }
}

TEST (ContractTables, InputDrumClassOfEveryNoteNumber)
{
    OlvantoAudioProcessor processor (std::vector<ModelInfo> {});
    EngineInspector engine { processor.engine };
    for (int note = 0; note < 128; ++note)
        EXPECT_EQ (engine.drumClassForNote (note), expectedDrumClass (note)) << "note " << note;
}

TEST (ContractTables, MetricWeightOfANoteOnAtEveryStepOfTheBar)
{
    OlvantoAudioProcessor processor (std::vector<ModelInfo> {});
    EngineInspector engine { processor.engine };
    for (int s = 0; s < 16; ++s)
    {
        engine.input.reset();
        engine.input.addToNextStep ({ true, 62, 100 });
        engine.input.beginStep();
        engine.encodeStepInput (s, false);
        EXPECT_DOUBLE_EQ (engine.input.getPitchClassWeights()[2], expectedMetricWeights[s]) << "step " << s;
    }
}

TEST (ContractTables, ModelDefaultsOfEachOutputVoice)
{
    // The order is used below: entries 1 to 3 sit at their output voice number, while entries 0
    // and 4 are the drum models with and without four on the floor.
    const std::vector<ModelInfo> catalog { catalogEntry ("drums_drums_4otf.bin", 0, 0, true),
                                           catalogEntry ("drums_bass.bin", 0, 1),
                                           catalogEntry ("drums_melody.bin", 0, 2), catalogEntry ("drums_fx.bin", 0, 3),
                                           catalogEntry ("drums_drums.bin", 0, 0, false) };
    OlvantoAudioProcessor processor (catalog);

    const auto scramble = [&]
    {
        // Moves the parameters away from their starting values, so that a default has to be
        // written to be found. "notebd" starts at 36, which is also its expected value; 0.37 of
        // the range 0..127 puts it at 47. "model" is left alone to keep the selection unchanged.
        // The const_cast is needed because the loop variable is const and setting a value is not.
        for (const auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (
                    const_cast<juce::AudioProcessorParameter*> (p)))
                if (ranged->getParameterID() != "model")
                    ranged->setValueNotifyingHost (0.37f);
    };

    for (int voice = 1; voice <= 3; ++voice)
    {
        SCOPED_TRACE (voice);
        scramble();
        // Both belong to the drum side. They are remembered after the scramble to show that
        // applying a pitched model leaves them as they were.
        const float drumNoteBefore = plainOf (processor, "notesd");
        const float fourFloorBefore = plainOf (processor, "fourfloor");
        processor.applyModelDefaults (catalog[(size_t) voice]);
        // Columns start at bass, which is voice 1, so voice 3 reads column 2: fx expects "maxpoly"
        // 3 and "minduration" 2. Exact equality works because these parameters hold whole numbers.
        for (const auto& [id, values] : expectedPitchedDefaults)
            EXPECT_EQ (plainOf (processor, id), values[(size_t) voice - 1]) << id;
        EXPECT_EQ (plainOf (processor, "density"), 1.0f);
        EXPECT_EQ (plainOf (processor, "norest"), 0.0f);
        EXPECT_EQ (plainOf (processor, "notesd"), drumNoteBefore);
        EXPECT_EQ (plainOf (processor, "fourfloor"), fourFloorBefore);
    }

    for (const bool fourOnTheFloor : { true, false })
    {
        SCOPED_TRACE (fourOnTheFloor);
        scramble();
        // The reverse check: the note range and voice count belong to pitched models, so drum
        // defaults must not change them.
        const float minNoteBefore = plainOf (processor, "minnote");
        const float maxPolyBefore = plainOf (processor, "maxpoly");
        // Both drum entries get the same notes and velocities; just "fourfloor" follows the
        // entry's flag, 1 for entry 0 and 0 for entry 4.
        processor.applyModelDefaults (catalog[fourOnTheFloor ? 0 : 4]);
        for (const auto& [id, value] : expectedDrumDefaults)
            EXPECT_EQ (plainOf (processor, id), value) << id;
        EXPECT_EQ (plainOf (processor, "fourfloor"), fourOnTheFloor ? 1.0f : 0.0f);
        EXPECT_EQ (plainOf (processor, "density"), 1.0f);
        EXPECT_EQ (plainOf (processor, "norest"), 0.0f);
        EXPECT_EQ (plainOf (processor, "minnote"), minNoteBefore);
        EXPECT_EQ (plainOf (processor, "maxpoly"), maxPolyBefore);
    }
}

TEST (ContractTables, OldModelIndexOfEveryEarlierStateNamesItsFile)
{
    // One catalog entry for every file the old names can lead to.
    std::vector<ModelInfo> catalog;
    const char* const voices[] = { "drums", "bass", "melody", "fx" };
    // An entry's index is 4 * in + out, so bass to melody is 4 * 1 + 2 = 6. The old names have no
    // fx input, which leaves the last four entries as results that no old index should reach.
    for (int in = 0; in < 4; ++in)
        for (int out = 0; out < 4; ++out)
            catalog.push_back (catalogEntry (juce::String (voices[in]) + "_" + voices[out] + ".bin", in, out));

    for (int old = 0; old < 30; ++old)
    {
        // The first two parts name the input and output voice and so the file. "plith" and "lakh"
        // variants lead to the same file, and "4otf" survives just as the "fourstyle" toggle:
        // "drums_drums_4otf_plith" becomes drums_drums.bin with the toggle on.
        const auto tokens = juce::StringArray::fromTokens (expectedOldModelNames[old], "_", {});
        const auto expectedFile = tokens[0] + "_" + tokens[1] + ".bin";
        const bool expectedFourStyle = tokens.contains ("4otf");
        SCOPED_TRACE (expectedOldModelNames[old]);

        // A new processor per old index, so that a model or toggle set in one pass can't make the
        // next one succeed.
        OlvantoAudioProcessor processor (catalog);
        juce::ValueTree state ("Olvanto");
        // The version tells the processor to read the stored number as an index into the old
        // names. Old index 0, "drums_bass_plith", should end up at catalog index 1, so taking the
        // number over unchanged would select the wrong file.
        state.setProperty ("stateVersion", 2, nullptr);
        juce::ValueTree model ("PARAM");
        model.setProperty ("id", "model", nullptr).setProperty ("value", old, nullptr);
        state.appendChild (model, nullptr);
        juce::MemoryBlock blob;
        // Packs the XML into JUCE's binary state form, so the test goes through
        // setStateInformation as a host would when it restores a session.
        juce::AudioProcessor::copyXmlToBinary (*state.createXml(), blob);
        processor.setStateInformation (blob.getData(), (int) blob.getSize());

        // The plain value of "model" is an index into the catalog handed to the processor. Its
        // range is checked before it indexes the local copy.
        const int index = juce::roundToInt (plainOf (processor, "model"));
        ASSERT_GE (index, 0);
        ASSERT_LT (index, (int) catalog.size());
        EXPECT_EQ (juce::File (catalog[(size_t) index].file).getFileName(), expectedFile);
        EXPECT_EQ (plainOf (processor, "fourstyle"), expectedFourStyle ? 1.0f : 0.0f);
    }
}

TEST (ContractTables, DrumKitChoicesReadTheirOwnFiles)
{
    // Three kit files of different sizes, so that each kit shows which file it read.
    const test::TemporaryFolder folder;
    // The order must match the "drumkit" choices, as kit k is compared with file k.
    const char* const files[] = { "kit_general.bin", "kit_house.bin", "kit_breaks.bin" };
    std::vector<size_t> sizes;
    for (int k = 0; k < 3; ++k)
    {
        modelwriter::Node root;
        // Kit k gets k + 1 nodes, from one to three, and each node has its own number, e + 1. The
        // growing count is what makes the file sizes differ.
        for (int e = 0; e <= k; ++e)
            root.add ((std::uint32_t) e + 1, 1.0f);
        const auto bytes = modelwriter::writeKit (root, 0);
        folder.write (files[k], bytes);
        sizes.push_back (bytes.size());
    }
    OlvantoAudioProcessor processor (std::vector<ModelInfo> {});
    processor.loadDrumKits (folder.folder);
    ASSERT_EQ (processor.drumKits.size(), 3u);
    // The size serves as a fingerprint. Had two kits read each other's files, both sizes would be
    // wrong, whereas equal-sized files would hide the swap.
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ (processor.drumKits[k].data.getSize(), sizes[k]) << files[k];

    const juce::StringArray names { "General", "House", "Breaks" };
    auto* kit = dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter ("drumkit"));
    // Read after loading, so this also shows that loading kit files leaves the choice texts as
    // they were.
    EXPECT_EQ (kit->choices, names);
}
