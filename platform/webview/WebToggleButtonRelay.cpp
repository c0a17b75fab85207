/*
 * Holds the on/off state shared by native code and the page: a native change is stored and
 * emitted, while a page change is stored and passed to the listeners without being emitted back.
 */
#include "platform/webview/WebToggleButtonRelay.h"

namespace vorn::webview
{
WebToggleButtonRelay::WebToggleButtonRelay (const juce::String& controlName)
    : WebControlRelay ("__juce__toggle", controlName)
{
}

void WebToggleButtonRelay::setToggleState (bool newState)
{
    // Stored before emitting, because getValueForPage reads this member. No listener is called, so
    // a listener can correct the state from inside toggleStateChanged without recursion.
    state = newState;
    emitValue();
}

void WebToggleButtonRelay::setProperties (const Properties& newProperties)
{
    properties = newProperties;
    emitProperties();
}

juce::var WebToggleButtonRelay::getValueForPage() const
{
    return state;
}

void WebToggleButtonRelay::writeProperties (juce::DynamicObject& event) const
{
    event.setProperty ("name", properties.name);
    event.setProperty ("parameterIndex", properties.parameterIndex);
}

void WebToggleButtonRelay::handleValueFromPage (const juce::var& newValue)
{
    // The page module sends a boolean; anything else (a text "true", a number) is not a state.
    if (! newValue.isBool())
        return;

    // Must precede the listener calls, which read the new state through getToggleState.
    state = static_cast<bool> (newValue);
    listeners.call ([this] (Listener& l) { l.toggleStateChanged (*this); });
}
} // namespace vorn::webview
