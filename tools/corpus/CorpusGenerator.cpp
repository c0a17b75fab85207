/*
 * Composes short four-voice songs by rule and writes them as MIDI files, with text lists that pair
 * the voices and group the drum parts into kits. makeSong seeds one Dice per song and passes it by
 * reference through key, groove, drums, bass, melody and fx in that order, so an added or removed
 * draw alters what follows it in that song but leaves the other songs alone. The drum bars come
 * before the bass because general songs place bass notes on the kicks. writeCorpus generates the
 * songs once, writes their MIDI files, then writes the lists that name those files.
 */
#include "tools/corpus/CorpusGenerator.h"

#include "processor/candidates/GoldenRatio.h"
#include "processor/tokens/DrumVocabulary.h"
#include "tools/modelbuilder/MidiVoiceFile.h"
#include "tools/modelbuilder/StepTokeniser.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace olvanto::corpus
{
namespace
{
using modelbuilder::VoiceTrack;

// A step is a sixteenth note, so a song has 16 * 8 = 128 steps. Eight bars are one pass through
// four chords of two bars; bar and phrase numbers written out further down, such as the acid
// variation from bar 4, do not follow a change here.
constexpr int stepsPerBar = 16;
constexpr int barsPerSong = 8;
constexpr int songSteps = stepsPerBar * barsPerSong;
constexpr int songsPerGenre = 12;
// Sets the order of the songs in every list; a genre left out here gets no songs.
constexpr Genre genres[] = { Genre::general, Genre::house, Genre::breaks, Genre::acid };
constexpr std::uint64_t corpusSeed = 0x4f6c76616e746f31ull;

// General MIDI keeps channel 10, counted from 1, for percussion. The other voices use their own
// voice number as the channel.
constexpr int drumChannel = 10;

/** A fixed stream of choices (SplitMix64), the same on every platform and compiler. */
class Dice
{
public:
    explicit Dice (std::uint64_t seed) : state (seed) {}

    // Unsigned arithmetic wraps by definition, so the overflow in the sum and the products is part
    // of the mixing. The state itself only advances by a constant; the scrambling works on a copy.
    std::uint64_t next()
    {
        auto z = (state += vorn::goldenRatio64);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Gives 0 to n - 1; n must be positive, as it is the divisor.
    int below (int n) { return static_cast<int> (next() % static_cast<std::uint64_t> (n)); }
    // Both ends are included: between (114, 127) adds 114 to below (14), which is 0 to 13.
    int between (int low, int high) { return low + below (high - low + 1); }
    // One draw is used up whatever the outcome; chance (30) holds for the 30 values 0 to 29.
    bool chance (int percent) { return below (100) < percent; }

    // The array length is deduced from the argument. An entry listed twice is twice as likely,
    // which several tables below use as a weight.
    template <typename T, std::size_t N>
    const T& pick (const T (&items)[N])
    {
        return items[static_cast<std::size_t> (below (static_cast<int> (N)))];
    }

private:
    std::uint64_t state;
};

//==============================================================================
// Harmony: a key (root pitch class and scale) and a progression of four chords, two bars each, named by the
// scale degree of their root.
constexpr int minorScale[7] = { 0, 2, 3, 5, 7, 8, 10 };
constexpr int majorScale[7] = { 0, 2, 4, 5, 7, 9, 11 };
constexpr int dorianScale[7] = { 0, 2, 3, 5, 7, 9, 10 };
// makeSong also picks from this by index (0 minor, 2 dorian), so the order matters.
constexpr const int* scales[] = { minorScale, majorScale, dorianScale };

// Degrees count from 0: { 0, 5, 3, 4 } is the first, sixth, fourth and fifth degree of the scale.
constexpr std::array<int, 4> progressions[] = { { 0, 5, 3, 4 }, { 0, 3, 4, 0 }, { 0, 6, 5, 6 },
                                                { 0, 4, 5, 3 }, { 0, 2, 5, 4 }, { 0, 5, 6, 4 } };

struct Key
{
    int root;
    // Points at one of the seven-entry tables above, which live as long as the program, so a Key
    // can be copied freely.
    const int* scale;
    std::array<int, 4> chords;

    // Bars 4 and 5 both give chords[2]; after eight bars the progression starts again.
    int chordAt (int bar) const { return chords[(size_t) ((bar / 2) % 4)]; }

    /** The pitch of a scale degree (any integer) above the octave that begins at base + root. */
    int pitch (int base, int degree) const
    {
        // Rounds down for negative degrees, where plain division would round towards zero and
        // leave a negative index. Degree -1 gives -((6 + 1) / 7) = -1, so the index is -1 + 7 = 6,
        // one octave lower.
        const int octave = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
        return base + root + scale[degree - 7 * octave] + 12 * octave;
    }
};

// Moves in octaves, so the pitch class is kept: 55 in the range 28 to 52 becomes 43. The range
// must span at least twelve notes, or the second loop could take the note below low again.
int foldInto (int note, int low, int high)
{
    while (note < low)
        note += 12;
    while (note > high)
        note -= 12;
    return note;
}

//==============================================================================
// Drums: one bar per pattern, one 16-character row a lane ('X' loud, 'x' medium, 'o' soft, '.' silent).
struct LaneRow
{
    int lane;
    // Needs sixteen characters, because drumBarOf reads a whole bar without looking for the end of
    // the string.
    const char* row;
};

// The values index both DrumBar and defaultDrumNotes, so their order has to match that table.
enum Lane
{
    bd,
    sd,
    ch,
    oh,
    lt,
    mt,
    ht,
    rs,
    cp,
    cb,
    cy
};

constexpr const char* generalKicks[] = { "X.......X.X.....", "X.....x.X.......", "X......xX.x.....",
                                         "X.x.....X......." };
constexpr const char* generalHats[] = { "x.x.x.x.x.x.x.x.", "xoxoxoxoxoxoxoxo", "x.x.x.x.x.x.x.xo" };
constexpr const char* breakKicks[] = { "X.........X.....", "X.X.......X..x..", "X......X..X.....", "X.....X...X..X.." };
constexpr const char* breakSnares[] = { "....X..o.o..X..o", "....X.......X.o.", "....X..o....X...",
                                        ".o..X..o.o..X..." };
constexpr const char* houseHats[] = { "x.x.x.x.x.x.x.x.", "oxoxoxoxoxoxoxox", "..x...x...x...x." };
constexpr const char* housePercussion[] = { "......x......x..", "...o......o.....", "..o..o....o..o.." };
constexpr const char* fourOnTheFloor = "X...X...X...X...";
constexpr const char* backbeat = "....X.......X...";
constexpr const char* offbeatOpenHats = "..x...x...x...x.";

// Draws within a band, so repeated hits differ slightly. A '.' would fall into the soft band,
// which is why makeSong skips silent steps before calling.
int velocityOf (char strength, Dice& dice)
{
    switch (strength)
    {
        case 'X': return dice.between (114, 127);
        case 'x': return dice.between (88, 106);
        default: return dice.between (50, 68);
    }
}

/** The rows of one song's groove: a basic bar that every bar varies a little. */
std::vector<LaneRow> grooveOf (Genre genre, Dice& dice)
{
    switch (genre)
    {
        case Genre::house:
        {
            std::vector<LaneRow> rows { { bd, fourOnTheFloor }, { cp, backbeat }, { ch, dice.pick (houseHats) } };
            if (dice.chance (60))
                rows.push_back ({ oh, offbeatOpenHats });
            // Up to three draws: whether there is a percussion row at all, then its lane, then its
            // pattern.
            if (dice.chance (50))
                rows.push_back ({ dice.chance (50) ? cb : rs, dice.pick (housePercussion) });
            return rows;
        }
        case Genre::acid:
        {
            std::vector<LaneRow> rows { { bd, fourOnTheFloor }, { cp, backbeat }, { ch, "xoxoxoxoxoxoxoxo" } };
            if (dice.chance (40))
                rows.push_back ({ oh, offbeatOpenHats });
            return rows;
        }
        case Genre::breaks:
        {
            // Braced lists are evaluated left to right, which fixes the order of these draws.
            std::vector<LaneRow> rows { { bd, dice.pick (breakKicks) },
                                        { sd, dice.pick (breakSnares) },
                                        { ch, dice.pick (generalHats) } };
            if (dice.chance (50))
                rows.push_back ({ oh, "......x........." });
            return rows;
        }
        case Genre::general:
        default:
        {
            std::vector<LaneRow> rows { { bd, dice.pick (generalKicks) },
                                        { sd, backbeat },
                                        { ch, dice.pick (generalHats) } };
            if (dice.chance (30))
                rows.push_back ({ oh, "..............x." });
            return rows;
        }
    }
}

/** The strengths of every lane in every step of one bar ('.' for none). */
using DrumBar = std::array<std::array<char, stepsPerBar>, numDrumLanes>;

// Works in layers: the groove, then small variations, then the fill, each overwriting what is
// there. The fill therefore wins where it meets a variation.
DrumBar drumBarOf (const std::vector<LaneRow>& groove, Genre genre, int bar, Dice& dice)
{
    // Left uninitialised by its declaration, so every lane is filled first; lanes without a groove
    // row stay silent.
    DrumBar hits;
    for (auto& lane : hits)
        lane.fill ('.');
    for (const auto& row : groove)
        for (int s = 0; s < stepsPerBar; ++s)
            hits[(size_t) row.lane][(size_t) s] = row.row[s];

    const bool straight = genre == Genre::general || genre == Genre::breaks;
    // 2 * below (8) + 1 gives the odd steps 1 to 15.
    if (straight && dice.chance (35))
        hits[sd][(size_t) (2 * dice.below (8) + 1)] = 'o'; // a ghost note on an off step
    // Silences one even step, 0 to 14. If the row has no hit there, the bar stays as it was.
    if (dice.chance (20))
        hits[ch][(size_t) (2 * dice.below (8))] = '.';
    // Bar 0 gets this hit without using a draw; bar 4 gets it 60 times in 100.
    if (bar % 4 == 0 && (bar == 0 || dice.chance (60)))
        hits[cy][0] = 'X';

    // The last bar of each four-bar phrase ends in a fill.
    if (bar % 4 == 3)
    {
        // Empties the last four steps of the main lanes so that the groove does not sound through
        // the fill; rs and cb play on. In general songs the bass loses its kicks here too, since
        // it reads the finished bar.
        for (int s = 12; s < stepsPerBar; ++s)
            for (int lane : { bd, sd, ch, oh, cp })
                hits[(size_t) lane][(size_t) s] = '.';
        if (genre == Genre::general && dice.chance (60))
        {
            hits[ht][12] = 'X';
            hits[mt][13] = 'x';
            hits[lt][14] = 'X';
            hits[lt][15] = 'x';
        }
        else if (straight)
        {
            // Taken by breaks songs and by general songs whose 60 percent draw failed.
            hits[sd][12] = 'x';
            hits[sd][13] = 'o';
            hits[sd][14] = 'x';
            hits[sd][15] = 'X';
        }
        else
        {
            hits[bd][12] = 'X';
            hits[cp][12] = 'X';
            hits[cp][14] = 'x';
            hits[cp][15] = 'X';
            hits[oh][14] = 'x';
        }
    }
    return hits;
}

//==============================================================================
void addBass (VoiceTrack& bass, Genre genre, const Key& key, const std::vector<DrumBar>& drumBars, Dice& dice)
{
    constexpr int low = 28, high = 52;
    // Root 0 gives home = 28 + 8 - 0 = 36 and a lowest root note of 36; root 9 gives 28 + 5 - 9 =
    // 24, and the note is 24 + 9 = 33.
    const int home = 28 + (key.root + 8) % 12 - key.root; // key.pitch (home, 0) lies in E0..D#1
    auto noteOf = [&] (int chord, int alternative)
    {
        static constexpr int degreeOffsets[] = { 0, 4, 7, 2, 6 }; // root, fifth, octave, third, seventh
        // With root 0 in minor, chord 6 and its seventh make degree 12, pitch 36 + 8 + 12 = 56,
        // which folds to 44.
        return foldInto (key.pitch (home, chord + degreeOffsets[alternative]), low, high);
    };

    // Acid lines: one sixteen-step cell, repeated a bar at a time over the chords, varied in the second half.
    std::array<int, stepsPerBar> acidCell {};
    std::array<int, stepsPerBar> acidAccent {};
    if (genre == Genre::acid)
    {
        // Indices into degreeOffsets, weighted by repetition: four in nine are the root and two in
        // nine the octave.
        static constexpr int alternatives[] = { 0, 0, 0, 0, 2, 2, 3, 4, 1 };
        for (int s = 0; s < stepsPerBar; ++s)
        {
            // -1 marks a rest. Step 0 of the cell has a note without a chance draw.
            acidCell[(size_t) s] = s == 0 || dice.chance (65) ? dice.pick (alternatives) : -1;
            // Drawn for rests as well, so a step that the later variation fills already has its
            // accent.
            acidAccent[(size_t) s] = dice.chance (30) ? 1 : 0;
        }
    }

    for (int bar = 0; bar < barsPerSong; ++bar)
    {
        const int chord = key.chordAt (bar);
        const int start = bar * stepsPerBar;
        std::vector<std::pair<int, int>> onsets; // step in the bar, alternative
        switch (genre)
        {
            case Genre::house:
                for (int s : { 2, 6, 10, 14 })
                    onsets.push_back ({ s, 0 });
                // The extra octave comes one step after an off-beat note, at 2 or 10, and cuts
                // that note to a single step.
                if (dice.chance (30))
                    onsets.push_back ({ dice.chance (50) ? 3 : 11, 2 });
                break;
            case Genre::acid:
                for (int s = 0; s < stepsPerBar; ++s)
                {
                    int alternative = acidCell[(size_t) s];
                    // Turns a rest into a root note and a note into a rest. Step 0 is not exempt,
                    // so a bar in the second half may begin silent.
                    if (bar >= 4 && dice.chance (15))
                        alternative = alternative < 0 ? 0 : -1;
                    if (alternative >= 0)
                        onsets.push_back ({ s, alternative });
                }
                break;
            case Genre::breaks:
            {
                // Each figure serves two bars: bars 0 and 1 take the first, and bars 6 and 7 come
                // back to it.
                static constexpr std::array<int, 4> figures[] = { { 0, 3, 6, 10 }, { 0, 7, 10, 14 }, { 0, 2, 8, 11 } };
                static constexpr int alternatives[] = { 0, 0, 1, 2, 4 };
                for (int s : figures[(size_t) ((bar / 2) % 3)])
                    onsets.push_back ({ s, s == 0 ? 0 : dice.pick (alternatives) });
                break;
            }
            // Kicks on a beat get the root; 30 percent of the others move to the fifth or the
            // octave.
            case Genre::general:
            default:
                // On the kicks, with an occasional push before the next bar.
                for (int s = 0; s < stepsPerBar; ++s)
                    if (drumBars[(size_t) bar][bd][(size_t) s] != '.')
                        onsets.push_back ({ s, s % 4 == 0 || ! dice.chance (30) ? 0 : dice.chance (50) ? 1 : 2 });
                if (dice.chance (30))
                    onsets.push_back ({ 14, 2 });
                break;
        }
        // Extra notes are appended out of order, as in 2, 6, 10, 14, 3, while the lengths below
        // need each note's successor next to it.
        std::sort (onsets.begin(), onsets.end());
        // Keeps one note per step. Pairs sort by step and then alternative, so the lowest
        // alternative stays; a duplicate left in would give a note of length 0.
        onsets.erase (std::unique (onsets.begin(), onsets.end(),
                                   [] (const auto& a, const auto& b) { return a.first == b.first; }),
                      onsets.end());

        for (size_t i = 0; i < onsets.size(); ++i)
        {
            const int s = onsets[i].first;
            // A note stops at the next onset or at the bar line, so the bass does not overlap
            // itself or run into the next chord.
            const int next = i + 1 < onsets.size() ? onsets[i + 1].first : stepsPerBar;
            int length = std::min (next - s, genre == Genre::house ? 2 : 4);
            // Two steps only when the next step is free; otherwise one.
            if (genre == Genre::acid)
                length = next - s >= 2 && dice.chance (20) ? 2 : 1;
            else if (dice.chance (20))
                length = 1;
            const int velocity = genre == Genre::acid
                                     ? (acidAccent[(size_t) s] != 0 ? dice.between (112, 124) : dice.between (82, 96))
                                     : dice.between (90, 110);
            bass.addNote (start + s, length, noteOf (chord, onsets[i].second), velocity);
        }
    }
}

// Draws one motif and plays it four times, once over each chord. The motif holds degrees relative
// to the chord's root, so it moves with the progression.
void addMelody (VoiceTrack& melody, const Key& key, Dice& dice)
{
    constexpr int low = 60, high = 84;
    // Onsets within two bars, 0 to 31, with -1 ending the shorter rows. They must ascend, because
    // lengths are taken from the gap to the next onset.
    static constexpr std::array<int, 12> rhythms[] = {
        { 0, 3, 6, 8, 10, 12, 16, 19, 22, 24, 28, -1 },  { 0, 2, 4, 7, 8, 11, 14, 16, 18, 20, 24, -1 },
        { 0, 4, 6, 8, 12, 14, 16, 20, 22, 24, 26, 28 },  { 2, 4, 6, 10, 12, 14, 18, 20, 22, 26, 28, -1 },
        { 0, 6, 8, 14, 16, 22, 24, 26, 28, 30, -1, -1 },
    };
    const auto& rhythm = dice.pick (rhythms);

    // A two-bar motif of scale degrees above the chord's root, strong beats on chord tones.
    std::vector<std::pair<int, int>> motif; // step in the two bars, degree
    // Starts on 0, 2 or 4: the root, third or fifth of the chord.
    int degree = 2 * dice.below (3);
    for (int onset : rhythm)
    {
        if (onset < 0)
            break;
        static constexpr int moves[] = { -2, -1, -1, 0, 1, 1, 2 };
        // Repeats in moves favour single steps. The clamp stops the walk from drifting away; the
        // next correction may pass it by one, from 9 to 10.
        degree = std::clamp (degree + dice.pick (moves), -2, 9);
        // Even degrees stack thirds on the chord's root. The test is against 0 because -1 % 2 is
        // -1 in C++. The corrected degree is also where the next move starts.
        if (onset % 4 == 0 && degree % 2 != 0)
            degree += dice.chance (50) ? 1 : -1;
        motif.push_back ({ onset, degree });
    }

    for (int phrase = 0; phrase < barsPerSong / 2; ++phrase)
    {
        const int chord = key.chordAt (2 * phrase);
        const int start = 2 * phrase * stepsPerBar;
        for (size_t i = 0; i < motif.size(); ++i)
        {
            const int s = motif[i].first;
            const bool last = i + 1 == motif.size();
            // The last note of the motif may last until the end of its two bars, step 32.
            const int next = last ? 2 * stepsPerBar : motif[i + 1].first;
            int d = motif[i].second;
            // The third phrase shifts about a quarter of its notes by one degree; d is a copy, so
            // the motif is unchanged for the last phrase.
            if (phrase == 2 && dice.chance (25))
                d += dice.chance (50) ? 1 : -1;
            int length = std::min (next - s, 4);
            // Halving rounds down, so the lower bound keeps a one-step note from vanishing.
            if (dice.chance (25))
                length = std::max (1, length / 2);
            // Overrides the degree and length drawn above. With the last onset at 24, the note
            // starts at step 96 + 24 = 120 and lasts 32 - 24 = 8 steps, to the song's end at 128.
            if (phrase == barsPerSong / 2 - 1 && last)
            {
                d = 0; // the song ends on the root, held
                length = next - s;
            }
            // Folding can turn a step up into a leap down: root 11 in minor with chord 6 and d = 9
            // gives pitch 97, which folds twice to 73.
            melody.addNote (start + s, length, foldInto (key.pitch (low, chord + d), low, high),
                            dice.between (80, 110));
        }
    }
}

// Draws one playing mode and keeps it for the whole song.
void addFx (VoiceTrack& fx, Genre genre, const Key& key, Dice& dice)
{
    constexpr int low = 48, high = 84;
    enum Mode
    {
        pad,
        arpeggio,
        stabs,
        swell
    };
    // Stabs are listed twice, so two in three house songs use them.
    static constexpr Mode houseModes[] = { pad, stabs, stabs };
    static constexpr Mode otherModes[] = { pad, arpeggio, swell, stabs };
    const Mode mode = genre == Genre::house ? dice.pick (houseModes) : dice.pick (otherModes);
    // Tones are stacked thirds: 0, 1 and 2 make the triad and 3 adds the seventh. Root 11 in
    // minor, chord 6, tone 2 gives 60 + 11 + 5 + 12 = 88, folded to 76.
    auto chordNote = [&] (int chord, int tone) { return foldInto (key.pitch (60, chord + 2 * tone), low, high); };

    for (int bar = 0; bar < barsPerSong; ++bar)
    {
        const int chord = key.chordAt (bar);
        const int start = bar * stepsPerBar;
        switch (mode)
        {
            case pad:
                // A chord spans two bars, so it is struck on the even bar and held through the odd
                // one.
                if (bar % 2 == 0)
                    for (int tone = 0; tone < 3; ++tone)
                        fx.addNote (start, 2 * stepsPerBar, chordNote (chord, tone), dice.between (60, 80));
                break;
            case arpeggio:
                for (int s = 0; s < stepsPerBar; s += 2)
                {
                    // One tone for every second step, up to the seventh and back; the eight
                    // entries match the eight turns of the loop.
                    static constexpr int order[] = { 0, 1, 2, 3, 2, 1, 0, 1 };
                    fx.addNote (start + s, 2, chordNote (chord, order[s / 2]), dice.between (70, 95));
                }
                break;
            case stabs:
                // The stab at step 6 sounds in about 40 bars of 100, the other three in each bar.
                // Every note of a stab draws its own velocity.
                for (int s : { 2, 6, 10, 14 })
                    if (s != 6 || dice.chance (40))
                        for (int tone = 0; tone < 3; ++tone)
                            fx.addNote (start + s, 1, chordNote (chord, tone), dice.between (85, 105));
                break;
            case swell:
            default:
                fx.addNote (start, stepsPerBar, chordNote (chord, 2 + dice.below (2)), dice.between (55, 75));
                break;
        }
    }
}

Song makeSong (Genre genre, int number)
{
    // The genre goes into the upper half of the seed and the number into the lower, so no two
    // songs share a seed.
    Dice dice (corpusSeed ^ (static_cast<std::uint64_t> (genre) << 32) ^ static_cast<std::uint64_t> (number));
    Song song;
    song.genre = genre;
    song.name = std::string (genreName (genre)) + "_" + (number < 10 ? "0" : "") + std::to_string (number);

    // The braces fix the order of the draws: root, scale, progression. House may take any of the
    // three scales; the other genres take minor 70 times in 100 and dorian otherwise.
    const Key key { dice.below (12), genre == Genre::house ? dice.pick (scales) : scales[dice.chance (70) ? 0 : 2],
                    dice.pick (progressions) };

    const auto groove = grooveOf (genre, dice);
    std::vector<DrumBar> drumBars;
    for (int bar = 0; bar < barsPerSong; ++bar)
    {
        // Kept for addBass, which reads the bars after their variations and fills.
        drumBars.push_back (drumBarOf (groove, genre, bar, dice));
        for (int lane = 0; lane < numDrumLanes; ++lane)
            for (int s = 0; s < stepsPerBar; ++s)
                if (const char strength = drumBars.back()[(size_t) lane][(size_t) s]; strength != '.')
                    song.drums.addNote (bar * stepsPerBar + s, 1, defaultDrumNotes[(size_t) lane],
                                        velocityOf (strength, dice));
    }
    addBass (song.bass, genre, key, drumBars, dice);
    addMelody (song.melody, key, dice);
    addFx (song.fx, genre, key, dice);

    for (auto* track : { &song.drums, &song.bass, &song.melody, &song.fx })
    {
        track->finish();
        // Gives all four voices the full 128 steps, even where the last note ends earlier.
        track->lengthInSteps = songSteps;
    }
    return song;
}

// Indexed by modelbuilder::Voice, so the words must keep that enum's order.
const char* const voiceWords[] = { "drums", "bass", "melody", "fx" };

// Relative to the corpus folder. The MIDI files and the lists both take their names from here,
// which keeps them matched.
std::string midiName (const Song& song, int voice)
{
    return "songs/" + song.name + "_" + voiceWords[voice] + ".mid";
}
} // namespace

const char* genreName (Genre genre)
{
    // These words become part of the song and file names.
    switch (genre)
    {
        case Genre::house: return "house";
        case Genre::breaks: return "breaks";
        case Genre::acid: return "acid";
        case Genre::general:
        default: return "general";
    }
}

const modelbuilder::VoiceTrack& Song::voice (int kind) const
{
    // A kind outside the four voices gives the drums.
    switch (kind)
    {
        case modelbuilder::bass: return bass;
        case modelbuilder::melody: return melody;
        case modelbuilder::fx: return fx;
        case modelbuilder::drums:
        default: return drums;
    }
}

std::vector<Song> generateSongs()
{
    std::vector<Song> songs;
    // Numbers start at 1, so the first song is general_01; four genres of twelve make 48 songs.
    for (auto genre : genres)
        for (int number = 1; number <= songsPerGenre; ++number)
            songs.push_back (makeSong (genre, number));
    return songs;
}

std::string styleOf (Genre genre, int outputVoice)
{
    // Depends on the answering voice alone: in an acid song, drums answering bass get "4/4" and
    // bass answering drums get "acid".
    if (outputVoice == modelbuilder::drums && (genre == Genre::house || genre == Genre::acid))
        return "4/4";
    if (outputVoice == modelbuilder::bass && genre == Genre::acid)
        return "acid";
    return {};
}

bool writeCorpus (const std::string& folder)
{
    namespace fs = std::filesystem;
    const fs::path root (folder);
    std::error_code error;
    // A folder that already exists is no error. This overload reports through error instead of
    // throwing.
    fs::create_directories (root / "songs", error);
    if (error)
        return false;

    const auto songs = generateSongs();
    // The first file that fails ends the run before any list is written; files already written
    // stay.
    for (const auto& song : songs)
        for (int voice = modelbuilder::drums; voice <= modelbuilder::fx; ++voice)
            if (! modelbuilder::writeMidiVoice (song.voice (voice), voice == modelbuilder::drums ? drumChannel : voice,
                                                (root / midiName (song, voice)).string()))
                return false;

    auto writeList = [&] (const std::string& name, auto&& eachLine)
    {
        // Replaces an older list. If it cannot be opened, the stream stays failed, the writes do
        // nothing and the answer is false.
        std::ofstream list (root / name, std::ios::trunc);
        list << "# Written by olvanto-modelbuilder corpus; the project's own corpus.\n";
        for (const auto& song : songs)
            eachLine (list, song);
        return static_cast<bool> (list);
    };

    // Once false, the && below skips the remaining lists.
    bool ok = true;
    for (int input = modelbuilder::drums; input <= modelbuilder::fx; ++input)
        for (int output = modelbuilder::drums; output <= modelbuilder::fx; ++output)
            if (input != output)
                ok = ok
                     && writeList (std::string (voiceWords[input]) + "_" + voiceWords[output] + ".pairs",
                                   [&] (std::ofstream& list, const Song& song)
                                   {
                                       // A line reads "songs/acid_03_drums.mid
                                       // songs/acid_03_bass.mid acid"; without a style it ends
                                       // after the second path.
                                       const auto style = styleOf (song.genre, output);
                                       list << midiName (song, input) << " " << midiName (song, output)
                                            << (style.empty() ? "" : " " + style) << "\n";
                                   });

    auto kitList = [&] (const std::string& name, std::initializer_list<Genre> kitGenres)
    {
        return writeList (name,
                          [&] (std::ofstream& list, const Song& song)
                          {
                              if (std::find (kitGenres.begin(), kitGenres.end(), song.genre) != kitGenres.end())
                                  list << midiName (song, modelbuilder::drums) << "\n";
                          });
    };
    // The kits overlap: the general list names all 48 drum parts, the house list 24 of them and
    // the breaks list 12.
    ok = ok && kitList ("kit_general.tracks", { Genre::general, Genre::house, Genre::breaks, Genre::acid });
    ok = ok && kitList ("kit_house.tracks", { Genre::house, Genre::acid });
    ok = ok && kitList ("kit_breaks.tracks", { Genre::breaks });
    return ok;
}
} // namespace olvanto::corpus
