#pragma once

#include "platform/webview/WebControlRelay.h"

namespace vorn::webview
{
/** The plug-in side of a page choice list ("__juce__comboBox" + name): keeps the choices and the
    chosen one as the page module reads it, a value from 0 to 1 where choice i of n is i / (n - 1)
    (0 when there are fewer than two), and reports the page's changes to its listeners.

    Message thread only.
*/
class WebComboBoxRelay : public WebControlRelay
{
public:
    /** What the page module reads besides the value; the defaults are the module's own. */
    struct Properties
    {
        juce::String name;
        int parameterIndex = -1;
        juce::StringArray choices;
    };

    /** Told, on the message thread, when the page chose another entry. */
    struct Listener
    {
        virtual ~Listener() = default;
        /** `getValue` answers the new value. */
        virtual void comboBoxChanged (WebComboBoxRelay& relay) = 0;
    };

    /** The page finds the list by `name`. Message thread. */
    explicit WebComboBoxRelay (const juce::String& name);

    /** Sets the value (0 to 1, see above) the page shows and sends it to the page; a value outside
        0 to 1 is limited to it, a non-finite one ignored. Message thread. */
    void setValue (float newValue);

    /** The current value, 0 to 1. Message thread. */
    float getValue() const noexcept { return value; }

    /** Sets the properties, the choices among them, and sends them to the page. Message thread. */
    void setProperties (const Properties& newProperties);

    /** The properties last set. Message thread. */
    const Properties& getProperties() const noexcept { return properties; }

    /** Message thread; a listener may remove itself while being told. */
    void addListener (Listener* listener) { listeners.add (listener); }
    /** Message thread. */
    void removeListener (Listener* listener) { listeners.remove (listener); }

private:
    juce::var getValueForPage() const override;
    void writeProperties (juce::DynamicObject& event) const override;
    void handleValueFromPage (const juce::var& newValue) override;

    float value = 0.0f;
    Properties properties;
    juce::ListenerList<Listener> listeners;
};
} // namespace vorn::webview
