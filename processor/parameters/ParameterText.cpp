#include "processor/parameters/ParameterText.h"

#include <cmath>

const juce::StringArray pitchClassNames { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
const juce::StringArray exportBarsChoices { "1", "2", "4", "8", "16" };
// In the order of ScaleMode and LearnMode.
const juce::StringArray scaleModeChoices { "Select", "Edit", "Auto", "Learn" };
const juce::StringArray learnModeChoices { "Auto", "Edit" };

juce::StringArray makeNoteNames()
{
    juce::StringArray names;
    for (int note = 0; note < 128; ++note)
        names.add (pitchClassNames[note % 12] + juce::String (note / 12 - 2));
    return names;
}

juce::String percentValueToText (float value, int /*maximumLength*/)
{
    // nearbyint rounds in the current mode, round-to-nearest-even by default.
    const float percent = value * 100.0f;
    return juce::String (static_cast<int> (std::nearbyint (percent))) + "%";
}

float percentTextToValue (const juce::String& text)
{
    // getDoubleValue skips leading white space, reads the leading decimal number and ignores the rest.
    return static_cast<float> (text.getDoubleValue() / 100.0);
}
