#include "platform/webview/WebSliderRelay.h"

#include <cmath>

namespace vorn::webview
{
WebSliderRelay::WebSliderRelay (const juce::String& controlName) : WebControlRelay ("__juce__slider", controlName) {}

void WebSliderRelay::setValue (float newValue)
{
    if (! std::isfinite (newValue))
        return;

    value = newValue;
    emitValue();
}

void WebSliderRelay::setProperties (const Properties& newProperties)
{
    properties = newProperties;
    emitProperties();
}

juce::var WebSliderRelay::getValueForPage() const
{
    return static_cast<double> (value);
}

void WebSliderRelay::writeProperties (juce::DynamicObject& event) const
{
    event.setProperty ("start", static_cast<double> (properties.start));
    event.setProperty ("end", static_cast<double> (properties.end));
    event.setProperty ("skew", static_cast<double> (properties.skew));
    event.setProperty ("name", properties.name);
    event.setProperty ("label", properties.label);
    event.setProperty ("numSteps", properties.numSteps);
    event.setProperty ("interval", static_cast<double> (properties.interval));
    event.setProperty ("parameterIndex", properties.parameterIndex);
}

void WebSliderRelay::handleValueFromPage (const juce::var& newValue)
{
    const auto number = toFiniteNumber (newValue);
    if (! number.has_value())
        return;

    // The page module snaps to the interval but does not keep to the range; a value outside it is
    // taken at the nearest end, and the page is told so.
    const auto low = juce::jmin (properties.start, properties.end);
    const auto high = juce::jmax (properties.start, properties.end);
    const auto limited = juce::jlimit (static_cast<double> (low), static_cast<double> (high), *number);

    value = static_cast<float> (limited);
    if (limited != *number)
        emitValue();

    listeners.call ([this] (Listener& l) { l.sliderValueChanged (*this); });
}

void WebSliderRelay::handleOtherPageEvent (const juce::String& eventType)
{
    // Starts and ends are paired here, so a listener sees one end for each start whatever the page
    // sends.
    if (eventType == "sliderDragStarted" && ! dragging)
    {
        dragging = true;
        listeners.call ([this] (Listener& l) { l.sliderDragStarted (*this); });
    }
    else if (eventType == "sliderDragEnded" && dragging)
    {
        dragging = false;
        listeners.call ([this] (Listener& l) { l.sliderDragEnded (*this); });
    }
}

void WebSliderRelay::pageClosed()
{
    // A page that goes mid-drag would otherwise leave the host's gesture open.
    handleOtherPageEvent ("sliderDragEnded");
}
} // namespace vorn::webview
