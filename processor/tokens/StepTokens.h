#pragma once

#include "processor/steps/StepInput.h"

#include <bitset>
#include <cstdint>

/** The tokens of the engine's histories as pure functions, shared by the step driver, the model and the model
    builder (tools/modelbuilder), so that a model made offline is keyed exactly as the engine walks it. No state
    and no framework; any thread. */
namespace vorn::tokens
{
/** First token of a history that begins with the performance (model) or with a bar or phrase (kit). */
inline constexpr std::uint32_t startToken = 0x1000000;
/** Token of the root child holding the distribution of step 0 of the bar; steps 1-15 follow it. */
inline constexpr std::uint32_t firstPositionToken = 0x1000001;

/** Position classes of the steps of half a bar in the raw model form. */
inline constexpr std::uint32_t rawPositionClasses[8] = { 0, 1, 2, 1, 0, 1, 2, 3 };

/** Kit tokens: eleven two-bit lanes, then the step's place in its beat. */
inline constexpr std::uint32_t kitLaneHighBits = 0x2AAAAA;
inline constexpr int kitPositionShift = 22;

/** The position token of a step of the bar (any step number; taken modulo 16, never negative). */
constexpr std::uint32_t positionToken (std::int64_t stepInBar) noexcept
{
    return firstPositionToken + static_cast<std::uint32_t> (((stepInBar % 16) + 16) % 16);
}

/** The model history token of a step whose 6-bit input code is code. */
constexpr std::uint32_t modelToken (int code, std::int64_t step, bool rawModel) noexcept
{
    // step & 7 and step & 3 are the non-negative remainders, also before the timeline's start.
    const auto positionClass = rawModel ? rawPositionClasses[step & 7] : static_cast<std::uint32_t> (step & 3);
    return (positionClass << 6) | (static_cast<std::uint32_t> (code) & 0x3f);
}

/** The kit history token of a step's drum lanes (two bits a lane), folded to plain hits (level 2) for a kit
    that keeps no velocity levels. */
constexpr std::uint32_t kitHistoryToken (int lanes, int stepInBar, bool foldsVelocity) noexcept
{
    auto bits = static_cast<std::uint32_t> (lanes);
    if (foldsVelocity)
        bits = (bits | (bits << 1)) & kitLaneHighBits;
    return bits | (static_cast<std::uint32_t> (stepInBar & 3) << kitPositionShift);
}

/** The input drum class (0..5) of an incoming note number, -1 for notes outside every class. General MIDI
    percussion notes 35..82 fall into six classes; everything else is no drum. */
constexpr int drumClassForNote (int note) noexcept
{
    // clang-format off
    switch (note)
    {
        case 35: case 36:
            return 0; // bass drum
        case 37: case 38: case 39: case 40:
            return 1; // snare, side stick, clap
        case 42: case 44: case 54: case 69: case 70: case 80: case 81: case 82:
            return 2; // closed hi-hat and short shakers
        case 46:
            return 3; // open hi-hat
        case 49: case 51: case 52: case 53: case 55: case 56: case 57: case 59:
            return 5; // cymbals and cowbell
        default:
            return note >= 35 && note <= 82 ? 4 : -1; // toms and other percussion
    }
    // clang-format on
}

/** Folds an interval into -12..12, keeping its direction: a rise of 13 reads as 1, a fall of 13 as -1. */
constexpr int foldInterval (int d) noexcept
{
    if (d < -12)
        return d + 12 * ((-1 - d) / 12);
    if (d > 12)
        return d - 12 * ((d - 1) / 12);
    return d;
}

/** The input code of one step of a melodic voice (0 for silence, else 13 + the interval of the newest first
    note-on, repeated while a note sounds) from the step's events in arrival order. Updates the notes sounding
    at the end of the step, the last first note-on and its interval; firstNote becomes the step's first
    note-on, -1 when it had none. Notes outside 0..127 are ignored. */
inline int encodeMelodicStep (const StepInput& input, std::bitset<128>& heldNotes, int& lastNote, int& lastInterval,
                              int& firstNote) noexcept
{
    auto notes = heldNotes;
    int first = -1;
    for (int i = 0; i < input.count; ++i)
    {
        const auto& event = input.events[i];
        if (event.note < 0 || event.note > 127)
            continue;
        if (event.noteOn)
        {
            notes.set (static_cast<std::size_t> (event.note));
            if (first < 0)
                first = event.note;
        }
        else
        {
            notes.reset (static_cast<std::size_t> (event.note));
        }
    }

    // A step with only note-offs still sounds while one of the notes held before survives them.
    bool sounding = first >= 0;
    if (! sounding)
        sounding = input.count == 0 ? heldNotes.any() : (heldNotes & notes).any();

    firstNote = first;
    heldNotes = notes;

    if (first >= 0)
    {
        const int d = lastNote < 0 ? 0 : first - lastNote;
        lastNote = first;
        lastInterval = foldInterval (d);
    }

    return sounding ? lastInterval + 13 : 0;
}
/** Output tokens of a model: bits 8-11 hold the duration code in steps (0 = a rest); below it a pitched
    token keeps its interval code, the semitones from an octave below the reference note, and a drum token
    its hit bits. */
inline constexpr int durationShift = 8;
inline constexpr std::uint32_t durationBits = 0xF00;
inline constexpr int maxDurationCode = 15;
inline constexpr std::uint32_t intervalBits = 0xFF;
inline constexpr int intervalOffset = 12;
/** The hit bits of a drum-model token (bits 0-5). */
inline constexpr std::uint32_t drumHitBits = 0x3F;

constexpr int durationCodeOf (std::uint32_t token) noexcept
{
    return static_cast<int> ((token & durationBits) >> durationShift);
}

} // namespace vorn::tokens
