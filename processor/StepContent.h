#pragma once

#include "processor/DrumVocabulary.h"

#include <cstdint>

/** Most notes one generated step can play: the lead note and up to nine chord voices. */
inline constexpr int maxStepNotes = 10;

/** One note entry of a step: a melodic note, or for drums the step's hits (note 0, duration 1). */
struct StepNote
{
    int note = 0;
    int duration = 0;
    int velocity = 0;
    int hitMask = 0; ///< drum lanes hit (bit i = lane i); 0 for melodic notes
};

/** What emission plays at one step. */
struct StepContent
{
    int holdLength = 0; ///< melodic: the lead note's duration in steps; drums: 1; 0 when empty
    int noteCount = 0;  ///< used note entries; 0 = nothing to play
    StepNote notes[maxStepNotes] {};
    bool hasChord = false; ///< the chord fields were filled by the chord builder
    int chordRootDegree = -1;
    int chordBaseNote = -1;
    int voices = 0;
    int inversion = 0;
    int laneVelocity[numDrumLanes] {}; ///< velocity per lane of a kit step; 0 = the step's velocity
};

/** The record of one generated step, kept for the bar memory. */
struct GeneratedStep
{
    bool hasContent = false; ///< the generator looked up candidates at this step
    StepContent content;
    bool hasToken = false;
    std::uint32_t token = 0;
    int tokenNote = -1; ///< pitch of a pitched note token after folding and snapping, else -1
};

/** One slot of the ring of recent pitched-output tokens (slot = step mod 32). */
struct RecentStep
{
    std::int64_t step = -1;
    std::uint32_t token = 0;
    int note = -1;
};

/** A voice of the held chord or a held lead note. */
struct HeldVoice
{
    int note = -1;
    std::uint64_t historyId = 0; ///< its record in the generated-note history
    std::int64_t endStep = 0;    ///< step at which it ends
    bool lead = false;           ///< the generated lead note rather than an added chord tone
};

/** A note of the last melodic step that was not held. */
struct SoundingNote
{
    std::uint64_t historyId = 0;
    std::int64_t endStep = 0;
};

/** One stored bar of the keep-bars memory. */
struct BarMemorySlot
{
    std::uint32_t id = 0; ///< 0 = empty
    std::uint32_t lastUse = 0;
    int inputSignature[16] {};
    GeneratedStep steps[16];
};
