#pragma once

#include <juce_core/juce_core.h>

/** Pitch-class names "C" .. "B": the choices of "scaleroot" and the prefixes of the note names. */
extern const juce::StringArray pitchClassNames;
/** Choices of "exportbars": how many of the last bars the MIDI export writes. */
extern const juce::StringArray exportBarsChoices;
/** Choices of "scalemode", at the indices of ScaleMode. */
extern const juce::StringArray scaleModeChoices;
/** Choices of "learnmode", at the indices of LearnMode. */
extern const juce::StringArray learnModeChoices;

/** The choice indices of "scalemode": how the current scale is chosen. */
namespace ScaleMode
{
inline constexpr int select = 0;     ///< "Select": the user's choice of root and scale
inline constexpr int edit = 1;       ///< "Edit": the user's choice, tone by tone on the page
inline constexpr int autoDetect = 2; ///< "Auto": detected from the input at each bar line
inline constexpr int learn = 3;      ///< "Learn": learnt from the notes of the learn channel
} // namespace ScaleMode

/** The choice indices of "learnmode": how learning reads the learn channel. */
namespace LearnMode
{
inline constexpr int autoEnd = 0; ///< "Auto": from the first note to its release, then back to Select
inline constexpr int edit = 1;    ///< "Edit": each note flips a tone; the root note arms the choice of a root
} // namespace LearnMode

/** The 128 note names, index n = MIDI note n: pitch class then octave n / 12 - 2 ("C-2" .. "G8"). */
juce::StringArray makeNoteNames();

/** Text of a percent parameter: the value times 100 rounded half to even, then "%" ("90%" for 0.9). */
juce::String percentValueToText (float value, int maximumLength);

/** Plain value of a percent text: the leading decimal number divided by 100, 0 when there is none.
    Not clamped: the parameter clamps when it normalises the result. */
float percentTextToValue (const juce::String& text);
