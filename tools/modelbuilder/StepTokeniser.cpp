/*
 * Turns the timed note events of a voice into one token per 16th step. On the input side events
 * are grouped by nearest step, coded, and made into history tokens. On the output side drum hits
 * become lane levels and then hit bits, while pitched notes get their lengths from the event that
 * ends them and are reduced to one lead note a step. The events must be in time order, because
 * note lengths and melodic codes both depend on what came before.
 */
#include "tools/modelbuilder/StepTokeniser.h"

#include "processor/tokens/DrumVocabulary.h"
#include "processor/models/PitchedDefaults.h"
#include "processor/tokens/StepTokens.h"

#include <algorithm>
#include <bitset>
#include <cmath>

namespace olvanto::modelbuilder
{
namespace
{
using vorn::tokens::durationShift;
using vorn::tokens::intervalOffset;
using vorn::tokens::maxDurationCode;

// Velocities between the drum voice's default levels (80, 105, 127) split soft, medium and loud.
constexpr int mediumFrom = 93;
// 116 lies midway between 105 and 127 and stays medium, so loud begins at 117; the other midpoint,
// 92.5, makes medium begin at 93.
constexpr int loudFrom = 117;

// Drum-model hit bits of the lanes: bd, sd, ch, oh, then mt on bit 4 and cy on bit 5.
constexpr int drumModelBitOfLane[numDrumLanes] = { 0, 1, 2, 3, 4, 4, 4, 1, 1, 5, 5 };

// Halves round away from zero: 3.49 belongs to step 3, 3.5 to step 4.
int stepOf (double position)
{
    return static_cast<int> (std::round (position));
}

// Never 0, since a level of 0 in a kit token means the lane is not hit.
int levelOf (int velocity)
{
    return velocity >= loudFrom ? 3 : velocity >= mediumFrom ? 2 : 1;
}

/** A note of a voice: the step it starts at, its length in steps and pitch. */
struct StepNote
{
    int step;
    double length;
    int note;
};

// Pairs note-ons with their ends. For each pitch, open holds the index in notes of the note still
// sounding, or -1; an index stays valid when the vector grows, where a pointer would not.
std::vector<StepNote> notesOf (const VoiceTrack& voice)
{
    std::vector<StepNote> notes;
    std::vector<int> open (128, -1);
    std::vector<double> openedAt (128, 0.0);
    for (const auto& e : voice.events)
    {
        if (e.note < 0 || e.note > 127)
            continue;
        auto& index = open[(size_t) e.note];
        // Any event of a sounding pitch ends it, a second note-on too: on at 0, on again at 4 and
        // off at 6 give lengths of 4 and 2.
        if (index >= 0)
        {
            notes[(size_t) index].length = e.position - openedAt[(size_t) e.note];
            index = -1;
        }
        if (e.noteOn)
        {
            index = static_cast<int> (notes.size());
            openedAt[(size_t) e.note] = e.position;
            // The length first runs to the end of the song, so a note that is never released still
            // has one; a later event of the pitch shortens it.
            notes.push_back ({ stepOf (e.position), voice.lengthInSteps - e.position, e.note });
        }
    }
    return notes;
}
} // namespace

std::vector<StepInput> groupIntoSteps (const VoiceTrack& voice, int steps)
{
    std::vector<StepInput> grouped ((size_t) std::max (0, steps));
    for (const auto& e : voice.events)
    {
        const int step = stepOf (e.position);
        // An event can round past the end: in a song of 16 steps one at 15.6 falls on step 16 and
        // is dropped.
        if (step >= 0 && step < steps && e.note >= 0 && e.note <= 127)
            grouped[(size_t) step].add ({ e.noteOn, e.note, e.velocity });
    }
    return grouped;
}

std::vector<int> inputCodes (const VoiceTrack& voice, int inputVoice, int steps)
{
    const auto grouped = groupIntoSteps (voice, steps);
    std::vector<int> codes;
    codes.reserve (grouped.size());

    // These live outside the loop because the melodic code of a step depends on the steps before
    // it, so every step has to be visited in order, empty ones too.
    std::bitset<128> held;
    int lastNote = -1;
    int lastInterval = 0;
    int firstNote = -1;
    for (const auto& step : grouped)
    {
        if (inputVoice == drums)
        {
            // The thresholds default to 0: every note-on of a class counts.
            int code = 0;
            for (int i = 0; i < step.count; ++i)
            {
                const int drumClass = vorn::tokens::drumClassForNote (step.events[i].note);
                // Hits of one class at a step share a bit: classes 0 and 2 give 1 + 4 = 5, however
                // many notes there are.
                if (step.events[i].noteOn && drumClass >= 0 && step.events[i].velocity > 0)
                    code |= 1 << drumClass;
            }
            codes.push_back (code);
        }
        else
        {
            codes.push_back (vorn::tokens::encodeMelodicStep (step, held, lastNote, lastInterval, firstNote));
        }
    }
    return codes;
}

std::vector<std::uint32_t> modelHistoryTokens (const std::vector<int>& codes)
{
    std::vector<std::uint32_t> tokens;
    tokens.reserve (codes.size());
    // The index is passed as the step's number, so codes has to begin at the first step of the
    // song.
    for (size_t s = 0; s < codes.size(); ++s)
        tokens.push_back (vorn::tokens::modelToken (codes[s], static_cast<std::int64_t> (s), false));
    return tokens;
}

//==============================================================================
int laneForDrumNote (int note)
{
    for (int lane = 0; lane < numDrumLanes; ++lane)
        if (defaultDrumNotes[(size_t) lane] == note)
            return lane;
    // Reached only by notes that are not the default note of a lane; the defaults take precedence.
    switch (note)
    {
        case 35: return 0; // acoustic bass drum
        case 40: return 1; // electric snare
        case 44: return 2; // pedal hi-hat
        case 41:
        case 45: return 4; // low toms
        case 48: return 5; // high-mid tom
        case 51:
        case 52:
        case 55:
        case 57:
        case 59: return 10; // rides, china, splash, second crash
        default: return -1;
    }
}

std::vector<std::uint32_t> kitStepTokens (const VoiceTrack& drumVoice, int steps)
{
    std::vector<std::uint32_t> tokens ((size_t) std::max (0, steps), 0);
    for (const auto& e : drumVoice.events)
    {
        const int step = stepOf (e.position);
        const int lane = laneForDrumNote (e.note);
        // The lane is tested here because the shifts below need it to be 0 or more.
        if (! e.noteOn || lane < 0 || step < 0 || step >= steps)
            continue;
        auto& token = tokens[(size_t) step];
        // When a lane is hit twice at a step the louder level stays, whatever the order of the
        // hits.
        const auto level = std::max ((token >> (2 * lane)) & 3u, static_cast<std::uint32_t> (levelOf (e.velocity)));
        // The two bits of the lane are cleared first, because merging an old level 1 with a new
        // level 2 would read as 3.
        token = (token & ~(3u << (2 * lane))) | (level << (2 * lane));
    }
    return tokens;
}

// Levels are dropped and lanes sharing a bit merge: hits on lanes 1 and 8 both set bit 1, giving
// the bits 2.
std::uint32_t drumModelToken (std::uint32_t kitStepToken)
{
    std::uint32_t bits = 0;
    for (int lane = 0; lane < numDrumLanes; ++lane)
        if (((kitStepToken >> (2 * lane)) & 3u) != 0)
            bits |= 1u << drumModelBitOfLane[lane];
    return bits == 0 ? 0 : (1u << durationShift) | bits;
}

NoteRange defaultNoteRange (int outputVoice)
{
    if (const auto* pitched = pitchedDefaultsFor (outputVoice))
        return { pitched->minNote, pitched->maxNote };
    return { 48, 72 }; // the note range parameters' own defaults
}

std::vector<std::optional<std::uint32_t>> outputTokens (const VoiceTrack& voice, int outputVoice, int steps)
{
    std::vector<std::optional<std::uint32_t>> tokens ((size_t) std::max (0, steps));
    if (outputVoice == drums)
    {
        const auto kit = kitStepTokens (voice, steps);
        for (size_t s = 0; s < kit.size(); ++s)
            tokens[s] = drumModelToken (kit[s]);
        return tokens;
    }

    // The lead note of every step where notes start.
    std::vector<const StepNote*> lead ((size_t) std::max (0, steps), nullptr);
    // lead points into this vector, so it must stay alive and unchanged until the tokens are made.
    const auto notes = notesOf (voice);
    for (const auto& n : notes)
    {
        if (n.step < 0 || n.step >= steps)
            continue;
        auto& current = lead[(size_t) n.step];
        if (current == nullptr || (outputVoice == bass ? n.note < current->note : n.note > current->note))
            current = &n;
    }

    const auto range = defaultNoteRange (outputVoice);
    int reference = (range.low + range.high) / 2;
    int holdUntil = 0;
    for (int s = 0; s < steps; ++s)
    {
        // Steps under a held note stay empty; a rest token there would teach the model to answer
        // where the generator asks nothing.
        if (s < holdUntil)
            continue;
        const auto* note = lead[(size_t) s];
        if (note == nullptr)
        {
            tokens[(size_t) s] = 0u;
            continue;
        }
        int nextStart = s + 1;
        while (nextStart < steps && lead[(size_t) nextStart] == nullptr)
            ++nextStart;
        const int length = std::max (1, static_cast<int> (std::round (note->length)));
        // A length of 6 with the next note 4 steps on becomes 4. A note of 20 steps with nothing
        // after it becomes 15, and the steps that follow are rests.
        const int duration = std::clamp (std::min (length, nextStart - s), 1, maxDurationCode);
        const int interval = vorn::tokens::foldInterval (note->note - reference);
        tokens[(size_t) s] = (static_cast<std::uint32_t> (duration) << durationShift)
                             | static_cast<std::uint32_t> (interval + intervalOffset);
        // The engine's reference is the decoded note folded into the note range.
        reference += interval;
        // With a range of 48 to 72, a reference of 70 and an interval of 7 give 77, which comes
        // back as 65. Both limits hold afterwards only if the range spans at least 11 semitones.
        while (reference < range.low)
            reference += 12;
        while (reference > range.high)
            reference -= 12;
        holdUntil = s + duration;
    }
    return tokens;
}
} // namespace olvanto::modelbuilder
