/*
 * Ties a slider relay to a parameter in the parameter's own units. Parameter changes reach the
 * page through the relay; page values are written to the parameter, and whatever it took is sent
 * back if different. Drag messages bracket those writes into one host gesture, tracked by
 * `inGesture`.
 */
#include "platform/webview/WebSliderParameterAttachment.h"

namespace vorn::webview
{
namespace
{
/** Long enough for any parameter name of this product; hosts shorten names themselves. */
constexpr int maximumNameLength = 100;
} // namespace

WebSliderParameterAttachment::WebSliderParameterAttachment (juce::RangedAudioParameter& parameterToUse,
                                                            WebSliderRelay& relayToUse, juce::UndoManager* undoManager)
    : parameter (parameterToUse), relay (relayToUse),
      attachment (
          parameterToUse, [this] (float newValue) { parameterChanged (newValue); }, undoManager)
{
    const auto& range = parameter.getNormalisableRange();

    WebSliderRelay::Properties properties;
    properties.start = range.start;
    properties.end = range.end;
    properties.skew = range.skew;
    properties.name = parameter.getName (maximumNameLength);
    properties.label = parameter.getLabel();
    properties.numSteps = parameter.getNumSteps();
    properties.interval = range.interval;
    properties.parameterIndex = parameter.getParameterIndex();
    relay.setProperties (properties);

    relay.addListener (this);
    // Calls `parameterChanged` for the current value, so it follows the properties: the page then
    // has the range before the value.
    attachment.sendInitialUpdate();
}

WebSliderParameterAttachment::~WebSliderParameterAttachment()
{
    relay.removeListener (this);

    // A view can close in mid-drag, and the host must still see the gesture end.
    if (inGesture)
        attachment.endGesture();
}

void WebSliderParameterAttachment::parameterChanged (float newValue)
{
    if (! settingParameter)
        relay.setValue (newValue);
}

void WebSliderParameterAttachment::sliderValueChanged (WebSliderRelay&)
{
    const auto requested = relay.getValue();

    {
        const juce::ScopedValueSetter<bool> writing (settingParameter, true);

        // Inside a drag the gesture is already open; a lone change has to begin and end its own.
        if (inGesture)
            attachment.setValueAsPartOfGesture (requested);
        else
            attachment.setValueAsCompleteGesture (requested);
    }

    // The parameter snaps and limits what it is given: the page shows what it took.
    const auto taken = parameter.convertFrom0to1 (parameter.getValue());
    // With start 0 and interval 0.5, a requested 3.3 is taken as 3.5, which goes back to the page.
    if (taken != requested)
        relay.setValue (taken);
}

void WebSliderParameterAttachment::sliderDragStarted (WebSliderRelay&)
{
    // A repeated start is ignored, so each begin is matched by one end.
    if (inGesture)
        return;

    inGesture = true;
    attachment.beginGesture();
}

void WebSliderParameterAttachment::sliderDragEnded (WebSliderRelay&)
{
    if (! inGesture)
        return;

    inGesture = false;
    attachment.endGesture();
}
} // namespace vorn::webview
