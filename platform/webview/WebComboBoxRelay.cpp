/*
 * Holds a choice list's value and properties and passes them both ways: setters store and send to
 * the page, while the base class calls the overrides to fill outgoing events and take in the
 * page's values.
 */
#include "platform/webview/WebComboBoxRelay.h"

#include <cmath>

namespace vorn::webview
{
WebComboBoxRelay::WebComboBoxRelay (const juce::String& controlName) : WebControlRelay ("__juce__comboBox", controlName)
{
}

void WebComboBoxRelay::setValue (float newValue)
{
    // Limiting alone would not stop NaN, which fails both comparisons and would be stored and
    // sent.
    if (! std::isfinite (newValue))
        return;

    value = juce::jlimit (0.0f, 1.0f, newValue);
    emitValue();
}

void WebComboBoxRelay::setProperties (const Properties& newProperties)
{
    properties = newProperties;
    emitProperties();
}

juce::var WebComboBoxRelay::getValueForPage() const
{
    return static_cast<double> (value);
}

void WebComboBoxRelay::writeProperties (juce::DynamicObject& event) const
{
    juce::Array<juce::var> choices;
    for (const auto& choice : properties.choices)
        choices.add (choice);

    event.setProperty ("name", properties.name);
    event.setProperty ("parameterIndex", properties.parameterIndex);
    event.setProperty ("choices", choices);
}

void WebComboBoxRelay::handleValueFromPage (const juce::var& newValue)
{
    const auto number = toFiniteNumber (newValue);
    if (! number.has_value())
        return;

    const auto limited = juce::jlimit (0.0, 1.0, *number);
    value = static_cast<float> (limited);
    // The page is answered only when limiting changed its number: 1.5 becomes 1 and goes back, 0.5
    // does not.
    if (limited != *number)
        emitValue();

    listeners.call ([this] (Listener& l) { l.comboBoxChanged (*this); });
}
} // namespace vorn::webview
