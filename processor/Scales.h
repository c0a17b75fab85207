#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** One named scale of the built-in table: its mask is root-relative (bit i = root + i semitones). */
struct ScaleDefinition
{
    const char* name;
    int mask;
};

inline constexpr int numTableScales = 38;
/** Index of "Custom" in the "scale" parameter: any mask found in no table row. */
inline constexpr int customScaleIndex = 38;
/** The mask holding all twelve pitch classes: for the engine, no quantisation. */
inline constexpr int chromaticMask = 4095;

/** The 38 built-in scales in table order. Rows 8 and 36 share one mask; lookups find row 8. */
extern const std::array<ScaleDefinition, numTableScales> scaleTable;

/** The 38 table names followed by "Custom": the choices of the "scale" parameter. */
juce::StringArray makeScaleNames();
