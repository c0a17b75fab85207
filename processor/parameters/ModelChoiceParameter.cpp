/*
 * Answers for current value, default and typed text all go through normalisedIndex, which returns
 * before a range of zero width can be divided by.
 */
#include "processor/parameters/ModelChoiceParameter.h"

ModelChoiceParameter::ModelChoiceParameter (const juce::ParameterID& parameterId, const juce::String& parameterName,
                                            const juce::StringArray& choiceNames, int defaultIndexToUse)
    : juce::AudioParameterChoice (parameterId, parameterName, choiceNames, defaultIndexToUse),
      defaultIndex (defaultIndexToUse)
{
}

float ModelChoiceParameter::normalisedIndex (int index) const
{
    if (choices.size() < 2)
        return 0.0f;
    // With three choices, index 1 gives 1 / 2 = 0.5.
    return convertTo0to1 (static_cast<float> (index));
}

float ModelChoiceParameter::getValue() const
{
    return normalisedIndex (getIndex());
}

float ModelChoiceParameter::getDefaultValue() const
{
    return normalisedIndex (defaultIndex);
}

float ModelChoiceParameter::getValueForText (const juce::String& text) const
{
    // Text that matches no choice has index -1, which the range clamps to the first choice.
    return normalisedIndex (choices.indexOf (text));
}
