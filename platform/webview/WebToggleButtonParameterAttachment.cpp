/*
 * Keeps an on/off control in the page and a plug-in parameter in step. Parameter changes arrive
 * through the attachment's callback and go out to the relay; page changes arrive through the
 * relay's listener call and are written to the parameter. A flag shared by both paths stops a page
 * change from echoing back.
 */
#include "platform/webview/WebToggleButtonParameterAttachment.h"

namespace vorn::webview
{
namespace
{
/** Long enough for any parameter name of this product; hosts shorten names themselves. */
constexpr int maximumNameLength = 100;
} // namespace

WebToggleButtonParameterAttachment::WebToggleButtonParameterAttachment (juce::RangedAudioParameter& parameterToUse,
                                                                        WebToggleButtonRelay& relayToUse,
                                                                        juce::UndoManager* undoManager)
    : parameter (parameterToUse), relay (relayToUse),
      attachment (
          parameterToUse, [this] (float newValue) { parameterChanged (newValue); }, undoManager)
{
    WebToggleButtonRelay::Properties properties;
    properties.name = parameter.getName (maximumNameLength);
    properties.parameterIndex = parameter.getParameterIndex();
    relay.setProperties (properties);

    relay.addListener (this);
    // Comes last because it runs parameterChanged, which needs the relay ready; setToggleState
    // calls no listener, so this first update is not written back to the parameter.
    attachment.sendInitialUpdate();
}

WebToggleButtonParameterAttachment::~WebToggleButtonParameterAttachment()
{
    relay.removeListener (this);
}

bool WebToggleButtonParameterAttachment::isOn() const
{
    return parameter.getValue() >= 0.5f;
}

void WebToggleButtonParameterAttachment::parameterChanged (float)
{
    if (! settingParameter)
        relay.setToggleState (isOn());
}

void WebToggleButtonParameterAttachment::toggleStateChanged (WebToggleButtonRelay&)
{
    const auto requested = relay.getToggleState();

    {
        const juce::ScopedValueSetter<bool> writing (settingParameter, true);
        // The attachment takes plain values, so on and off are the two ends of the range: for 0 to
        // 10, on writes 10.
        attachment.setValueAsCompleteGesture (parameter.convertFrom0to1 (requested ? 1.0f : 0.0f));
    }

    // The echo was held back during the write, so the page is corrected here if the parameter
    // settled on the other state.
    if (isOn() != requested)
        relay.setToggleState (isOn());
}
} // namespace vorn::webview
