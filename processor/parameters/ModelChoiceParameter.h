#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The "model" choice parameter.

    A framework choice parameter with a single choice ("No models", or a catalog of one model) has a
    range of zero width, so its normalised value is 0 / 0 and hosts would store and send back NaN.
    This parameter keeps the framework's behaviour for two or more choices and answers 0 for a
    single one, so the normalised value is finite in every case.
*/
class ModelChoiceParameter : public juce::AudioParameterChoice
{
public:
    ModelChoiceParameter (const juce::ParameterID& parameterId, const juce::String& parameterName,
                          const juce::StringArray& choiceNames, int defaultIndex);

private:
    float getValue() const override;
    float getDefaultValue() const override;
    float getValueForText (const juce::String& text) const override;

    float normalisedIndex (int index) const;

    const int defaultIndex;
};
