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
        /** `getToggleState` answers the new state. */
        virtual void toggleStateChanged (WebToggleButtonRelay& relay) = 0;
    };

    /** The page finds the toggle by `name`. Message thread. */
    explicit WebToggleButtonRelay (const juce::String& name);

    /** Sets the state the page shows and sends it to the page. Message thread. */
    void setToggleState (bool newState);

    /** The current state. Message thread. */
    bool getToggleState() const noexcept { return state; }

    /** Sets the properties and sends them to the page. Message thread. */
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

    bool state = false;
    Properties properties;
    juce::ListenerList<Listener> listeners;
};
} // namespace vorn::webview
