#pragma once

#include "platform/webview/WebControlRelay.h"

namespace vorn::webview
{
/** The plug-in side of a page toggle ("__juce__toggle" + name): keeps the on/off state and reports
    the page's changes to its listeners.

    Message thread only.
*/
class WebToggleButtonRelay : public WebControlRelay
{
public:
    /** What the page module reads besides the state; the defaults are the module's own. */
    struct Properties
    {
        juce::String name;
        int parameterIndex = -1;
    };

    /** Told, on the message thread, when the page switched the toggle. */
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void toggleStateChanged (WebToggleButtonRelay& relay) = 0;
    };

    /** The page finds the toggle by `name`. */
    explicit WebToggleButtonRelay (const juce::String& name);

    /** Sets the state the page shows and sends it to the page. */
    void setToggleState (bool newState);

    bool getToggleState() const noexcept { return state; }

    /** Sets the properties and sends them to the page. */
    void setProperties (const Properties& newProperties);

    const Properties& getProperties() const noexcept { return properties; }

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

private:
    juce::var getValueForPage() const override;
    void writeProperties (juce::DynamicObject& event) const override;
    void handleValueFromPage (const juce::var& newValue) override;

    bool state = false;
    Properties properties;
    juce::ListenerList<Listener> listeners;
};
} // namespace vorn::webview
