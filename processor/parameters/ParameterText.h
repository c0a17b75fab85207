#pragma once

#include <juce_core/juce_core.h>

/** Pitch-class names "C" .. "B": the choices of "scaleroot" and the prefixes of the note names. */
extern const juce::StringArray pitchClassNames;
/** Choices of "exportbars": how many of the last bars the MIDI export writes. */
extern const juce::StringArray exportBarsChoices;
/** Choices of "scalemode"; index 3 is Learn. */
extern const juce::StringArray scaleModeChoices;
/** Choices of "learnmode". */
extern const juce::StringArray learnModeChoices;

/** The 128 note names, index n = MIDI note n: pitch class then octave n / 12 - 2 ("C-2" .. "G8"). */
juce::StringArray makeNoteNames();

/** Text of a percent parameter: the value times 100 rounded half to even, then "%" ("90%" for 0.9). */
juce::String percentValueToText (float value, int maximumLength);

/** Plain value of a percent text: the leading decimal number divided by 100, 0 when there is none.
    Not clamped: the parameter clamps when it normalises the result. */
float percentTextToValue (const juce::String& text);
