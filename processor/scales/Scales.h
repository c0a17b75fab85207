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

/** The 38 table names followed by "Custom": the choices of the "scale" parameter. Message thread
    (it allocates). */
juce::StringArray makeScaleNames();

/*  Pitch-class masks. An absolute mask has bit i for pitch class i (0 = C); a root-relative mask has bit i
    for root + i semitones, so bit 0 is the root. Notes may be any int: a note's pitch class is note mod 12
    taken non-negative (-1 is a B). Every function below is pure, allocates nothing and may be called
    from any thread, the audio thread included. */

/** The absolute mask of a root-relative mask: the twelve bits rotated left by root mod 12. */
int rotateMask (int mask, int root) noexcept;

/** The number of pitch classes in the mask (bits 0..11). */
int countScaleTones (int mask) noexcept;

/** Whether the note's pitch class is in the absolute mask. */
bool scaleContains (int mask, int note) noexcept;

/** The scale tone nearest to the note; at equal distance the lower one. An empty mask, or a note
    already in the scale, gives the note itself. */
int snapToScale (int note, int mask) noexcept;

/** The degree of the note counted upward from the root (degree 0), each octave adding the number of
    tones. A note outside the scale gets the degree of the next tone above it; an empty mask gives the
    note itself. */
int noteToDegree (int note, int root, int mask) noexcept;

/** The note of a degree counted from C (degree 0 is the lowest tone at or above C of octave 0); the
    inverse of noteToDegree with root 0. An empty mask gives the degree itself. */
int degreeToNote (int degree, int mask) noexcept;

/** The note moved by that many scale steps (up when positive). From a note outside the scale the
    first step lands on the nearest tone in that direction. An empty mask gives the note itself. */
int moveByScaleSteps (int note, int steps, int mask) noexcept;

/** The signed number of scale steps from one note to the other, taking the shorter way round the
    octave (-5..+6 semitones; 7..11 semitones up count as the downward distance). */
int scaleStepDistance (int from, int to, int mask) noexcept;

/** The note carried by degree from one absolute mask to another: snapped into maskFrom, its degree
    from C shifted by shift and read back in maskTo. */
int transposeByDegrees (int note, int maskFrom, int maskTo, int shift) noexcept;

/** The degree shift that lines up the tones of maskTo best with those of maskFrom (the smallest sum
    of semitone distances over one octave of maskFrom; the smaller shift wins a tie, up before down). */
int bestDegreeShift (int maskFrom, int maskTo) noexcept;

/** The index 0..37 of the first table row whose rotation to the root equals the absolute mask, or -1
    when no row does (the "Custom" case). */
int findScaleIndex (int root, int mask) noexcept;
