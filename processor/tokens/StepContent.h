#pragma once

#include <cstdint>

/** One note of a step's content: the generated lead note or drum step (entry 0) or an added chord voice. */
struct StepNote
{
    int note = 0;
    int duration = 0; ///< in 16th steps
    int velocity = 0;
    int hitMask = 0; ///< drum step: bit i set for every drum lane i hit; 0 for melodic notes
};

/** What emission plays at one 16th step. The default value is the empty content. */
struct StepContent
{
    static constexpr int maxNotes = 10;
    static constexpr int numDrumLanes = 11;

    int holdLength = 0; ///< melodic step: the lead note's duration in steps; drum step: 1; 0 when empty
    int noteCount = 0;  ///< used entries of notes; 0 = nothing to play
    StepNote notes[maxNotes] {};
    bool hasChord = false;    ///< the chord fields below were filled by the chord stage
    int chordRootDegree = -1; ///< chord root as a scale degree, -1 when none
    int chordBaseNote = -1;   ///< the note the chord was built on, -1 when none
    int voices = 0;
    int inversion = 0;
    int laneVelocity[numDrumLanes] {}; ///< velocity per drum lane of a kit step; 0 = the step's velocity
};

/** What the generator did at one step of a bar: kept for the keep-bars memory. Default = empty record. */
struct GeneratedStep
{
    bool hasContent = false; ///< the generator got past the hold test and looked up candidates
    StepContent content;
    bool hasToken = false;
    std::uint32_t token = 0;
    int tokenNote = -1; ///< absolute pitch of a pitched note token, folded and snapped; else -1
};
