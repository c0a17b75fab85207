#pragma once

#include <array>

/** The six input drum classes (bass drum, snare, closed and open hi-hat, toms and percussion,
    cymbals and cowbell), in class order 0..5. */
inline constexpr int numDrumClasses = 6;
inline constexpr std::array<const char*, numDrumClasses> drumClassIds { "bd", "sd", "ch", "oh", "pc1", "pc2" };
inline constexpr std::array<const char*, numDrumClasses> drumClassNames { "BD", "SD", "CH", "OH", "PC1", "PC2" };

/** The eleven output drum lanes in lane order 0..10; a hit mask has bit i for lane i. */
inline constexpr int numDrumLanes = 11;
inline constexpr std::array<const char*, numDrumLanes> drumLaneIds { "bd", "sd", "ch", "oh", "lt", "mt",
                                                                     "ht", "rs", "cp", "cb", "cy" };
inline constexpr std::array<const char*, numDrumLanes> drumLaneNames { "BD", "SD", "CH", "OH", "LT", "MT",
                                                                       "HT", "RS", "CP", "CB", "CY" };
/** General MIDI percussion notes of the lanes' instruments. */
inline constexpr std::array<int, numDrumLanes> defaultDrumNotes { 36, 38, 42, 46, 43, 47, 50, 37, 39, 56, 49 };
