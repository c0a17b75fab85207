#pragma once

/** How likely a note is to be played soft, medium or loud, by its place in the bar and its length in steps:
    row stepInBar + 16 * lengthCode holds { p(low), p(mid), p(high) }, a probability distribution. Short
    notes lean to the medium level; many long notes have one certain level. */
inline constexpr int velocityLaneRowCount = 256;
inline constexpr int velocityLevelCount = 3;

extern const float velocityLaneTable[velocityLaneRowCount][velocityLevelCount];

/** The row of a note; both arguments are clamped to 0..15. */
inline int velocityLaneRow (int stepInBar, int lengthCode) noexcept
{
    const auto clamp15 = [] (int v) { return v < 0 ? 0 : (v > 15 ? 15 : v); };
    return clamp15 (stepInBar) + 16 * clamp15 (lengthCode);
}
