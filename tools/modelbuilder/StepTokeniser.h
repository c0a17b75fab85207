#pragma once

#include "processor/steps/StepInput.h"
#include "tools/modelbuilder/VoiceTrack.h"

#include <cstdint>
#include <optional>
#include <vector>

/** Turns the steps of a song into the engine's tokens: the input voice as the step driver encodes it into
    its history, the output voice as the step generator decodes what it chooses. */
namespace olvanto::modelbuilder
{
/** Voice kinds, as in the model file names: 0 drums, 1 bass, 2 melody, 3 fx. */
enum Voice
{
    drums = 0,
    bass = 1,
    melody = 2,
    fx = 3
};

/** The events of each of steps steps, as the engine hears them: an event belongs to the nearest step
    boundary (so one just before a boundary starts the next step), at most StepInput::maxEvents a step. */
std::vector<StepInput> groupIntoSteps (const VoiceTrack& voice, int steps);

/** The 6-bit input code of each step as the step driver makes it for this input voice (drum classes above
    the default thresholds, or the melodic interval code). */
std::vector<int> inputCodes (const VoiceTrack& voice, int inputVoice, int steps);

/** The model history token of each step (packed models). */
std::vector<std::uint32_t> modelHistoryTokens (const std::vector<int>& codes);

//==============================================================================
/** The output drum lane (0..10: bd, sd, ch, oh, lt, mt, ht, rs, cp, cb, cy) of a General MIDI drum note; -1
    for notes no lane plays. */
int laneForDrumNote (int note);

/** The kit step token of each step: a two-bit level for each lane hit at the step (1 soft, 2 medium, 3 loud,
    by the velocity nearest to the drum voice's three default levels). */
std::vector<std::uint32_t> kitStepTokens (const VoiceTrack& drumVoice, int steps);

/** The drum-model token of a step's kit lanes: duration code 1 and the hit bits (bd, sd, ch, oh, mt, cy; the
    lanes the token has no bit for join their nearest: lt and ht the mt, rs and cp the sd, cb the cy), 0 (a
    rest) when nothing is hit. */
std::uint32_t drumModelToken (std::uint32_t kitStepToken);

/** The output token of each step for an output voice, empty at the steps where the generator looks nothing up
    because a pitched note it chose is still held. Drums: the drum-model token of every step. Pitched voices:
    at a step where a note starts, the interval code (12 + the interval from the reference note, the note
    before, folded into an octave either way) and the duration code (its length in steps, 1..15, cut short
    where the next note starts); where none starts and none is held, the rest token 0. The first reference is
    the middle of the voice's default note range. The lead note of a step is its highest note, for bass its
    lowest. */
std::vector<std::optional<std::uint32_t>> outputTokens (const VoiceTrack& voice, int outputVoice, int steps);

/** The default note range of a pitched output voice, whose middle is the first reference note. */
struct NoteRange
{
    int low;
    int high;
};
NoteRange defaultNoteRange (int outputVoice);
} // namespace olvanto::modelbuilder
