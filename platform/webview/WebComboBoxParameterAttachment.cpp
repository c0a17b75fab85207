#include "platform/webview/WebComboBoxParameterAttachment.h"

namespace vorn::webview
{
namespace
{
/** Long enough for any parameter name of this product; hosts shorten names themselves. */
constexpr int maximumNameLength = 100;

juce::StringArray getChoices (juce::RangedAudioParameter& parameter)
{
    // A choice parameter names its choices itself; asking for its value texts would divide by zero
    // for a single choice.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
        return choice->choices;

    return parameter.getAllValueStrings();
}
} // namespace

WebComboBoxParameterAttachment::WebComboBoxParameterAttachment (juce::RangedAudioParameter& parameterToUse,
                                                                WebComboBoxRelay& relayToUse,
                                                                juce::UndoManager* undoManager)
    : parameter (parameterToUse), relay (relayToUse), numChoices (getChoices (parameterToUse).size()),
      attachment (
          parameterToUse, [this] (float newValue) { parameterChanged (newValue); }, undoManager)
{
    WebComboBoxRelay::Properties properties;
    properties.name = parameter.getName (maximumNameLength);
    properties.parameterIndex = parameter.getParameterIndex();
    properties.choices = getChoices (parameter);
    relay.setProperties (properties);

    relay.addListener (this);
    attachment.sendInitialUpdate();
}

WebComboBoxParameterAttachment::~WebComboBoxParameterAttachment()
{
    relay.removeListener (this);
}

float WebComboBoxParameterAttachment::toRelayValue (float normalisedValue) const
{
    // With fewer than two choices there is nothing to choose, and the range has no width.
    if (numChoices < 2)
        return 0.0f;

    const auto last = numChoices - 1;
    const auto index = juce::jlimit (0, last, juce::roundToInt (normalisedValue * static_cast<float> (last)));
    return static_cast<float> (index) / static_cast<float> (last);
}

void WebComboBoxParameterAttachment::parameterChanged (float)
{
    if (! settingParameter)
        relay.setValue (toRelayValue (parameter.getValue()));
}

void WebComboBoxParameterAttachment::comboBoxChanged (WebComboBoxRelay&)
{
    const auto requested = relay.getValue();

    if (numChoices >= 2)
    {
        const juce::ScopedValueSetter<bool> writing (settingParameter, true);
        attachment.setValueAsCompleteGesture (parameter.convertFrom0to1 (toRelayValue (requested)));
    }

    // The page shows the choice the parameter took, not a value between two choices.
    const auto taken = toRelayValue (parameter.getValue());
    if (taken != requested)
        relay.setValue (taken);
}
} // namespace vorn::webview
