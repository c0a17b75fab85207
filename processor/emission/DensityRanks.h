#pragma once

#include <cmath>

/** Rows of the density rank table: the three melodic voices, then one row per output drum lane. */
inline constexpr int numDensityRows = 14;
inline constexpr int bassDensityRow = 0;
inline constexpr int melodyDensityRow = 1;
inline constexpr int fxDensityRow = 2;
inline constexpr int firstDrumLaneDensityRow = 3;

/** For each voice, the rank of every step of the bar: steps drop out in rank order as Density falls, so
    each row is a permutation of 0..15. */
// clang-format off
inline constexpr int densityRankTable[numDensityRows][16] = {
    { 0, 15, 7, 9, 5, 14, 2, 8, 1, 13, 6, 10, 3, 12, 4, 11 },  // bass
    { 0, 15, 7, 10, 2, 14, 5, 8, 1, 13, 6, 9, 3, 12, 4, 11 },  // melody
    { 0, 15, 7, 9, 2, 13, 5, 10, 3, 14, 6, 11, 1, 12, 4, 8 },  // fx
    { 0, 15, 7, 12, 3, 13, 5, 8, 1, 10, 4, 11, 2, 14, 6, 9 },  // BD
    { 13, 14, 12, 9, 0, 15, 7, 10, 5, 11, 4, 6, 1, 8, 2, 3 },  // SD
    { 1, 9, 4, 13, 0, 10, 5, 12, 2, 8, 6, 14, 3, 11, 7, 15 },  // CH
    { 7, 12, 3, 14, 5, 11, 2, 15, 6, 10, 1, 8, 4, 13, 0, 9 },  // OH
    { 12, 15, 10, 9, 11, 14, 6, 13, 5, 3, 2, 7, 0, 4, 1, 8 },  // LT
    { 12, 15, 10, 9, 11, 14, 6, 13, 5, 3, 2, 7, 0, 4, 1, 8 },  // MT
    { 12, 15, 10, 9, 11, 14, 6, 13, 5, 3, 2, 7, 0, 4, 1, 8 },  // HT
    { 13, 14, 12, 9, 0, 15, 7, 10, 5, 11, 4, 6, 1, 8, 2, 3 },  // RS
    { 13, 14, 12, 9, 0, 15, 7, 10, 5, 11, 4, 6, 1, 8, 2, 3 },  // CP
    { 12, 15, 10, 9, 11, 14, 6, 13, 5, 3, 2, 7, 0, 4, 1, 8 },  // CB
    { 0, 15, 3, 14, 2, 8, 7, 11, 1, 12, 6, 10, 4, 13, 5, 9 },  // CY
};
// clang-format on

/** The number of ranks that survive a Density value (0..1): a step sounds when its rank is below it. */
inline int densityThreshold (float density) noexcept
{
    return (int) std::roundf (density * 16.0f);
}
