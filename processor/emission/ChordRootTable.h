#pragma once

/** Index of an absent voice in either degree position of chordRootTable. */
inline constexpr int absentChordDegree = 7;

/** How likely a chord on each root degree (last index, 0..6) sounds when the upper of two voices lies on
    the first degree and the lower on the second (0..6, or absentChordDegree when that voice is missing).
    Degrees count from the scale root. Each row of seven sums to 1. */
extern const float chordRootTable[8][8][7];
