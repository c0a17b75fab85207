#pragma once

#include "platform/webview/WebViewOptions.h"

#include <vector>

namespace vorn::webview
{
/** What the three parameter relays share: a name the page knows the control by, the event id under
    which relay and page talk ("__juce__slider" and the like, followed by the name), the web views
    the relay has been registered with, and the page's side of the conversation: the page asks for
    "requestInitialUpdate" and sends "valueChanged"; the relay answers "propertiesChanged" and
    "valueChanged".

    A relay is built, used and destroyed on the message thread, and must outlive every web view
    built from options that it contributed to.
*/
class WebControlRelay : public OptionsBuilder, private WebViewLifetimeListener
{
public:
    ~WebControlRelay() override;

    WebControlRelay (const WebControlRelay&) = delete;
    WebControlRelay& operator= (const WebControlRelay&) = delete;

    /** The name the page asks for (the parameter ID in this product). Any thread. */
    const juce::String& getName() const noexcept { return name; }

    /** The event id of the relay's messages, in both directions. Any thread. */
    const juce::Identifier& getEventId() const noexcept { return eventId; }

    /** Adds the relay's event listener and itself as lifetime listener. Message thread. */
    Options buildOptions (const Options& initialOptions) override;

protected:
    /** `eventIdPrefix` is the kind's prefix that the page module puts before the name. */
    WebControlRelay (const juce::String& eventIdPrefix, const juce::String& relayName);

    /** Sends the page the relay's current value. */
    void emitValue();

    /** Sends the page the relay's current properties. */
    void emitProperties();

    /** The value as the page module keeps it (a number or a boolean). */
    virtual juce::var getValueForPage() const = 0;

    /** Adds the kind's properties to the "propertiesChanged" event object. */
    virtual void writeProperties (juce::DynamicObject& event) const = 0;

    /** A "valueChanged" from the page; `value` is whatever the page sent, not yet checked. */
    virtual void handleValueFromPage (const juce::var& value) = 0;

    /** Any event type other than the value and the initial update (a slider's drags). */
    virtual void handleOtherPageEvent (const juce::String& eventType) { juce::ignoreUnused (eventType); }

    /** Told when a web view goes, after the relay stopped sending to it. */
    virtual void pageClosed() {}

    /** A number the page sent, as a finite double; nothing for any other type, NaN or infinity. */
    static std::optional<double> toFiniteNumber (const juce::var& value);

private:
    void handlePageEvent (const juce::var& payload);
    void emit (juce::DynamicObject::Ptr event);

    void webViewConstructed (EventEmitter& view) override;
    void webViewDestructed (EventEmitter& view) override;

    const juce::String name;
    const juce::Identifier eventId;

    /** The web views showing the page, between their construction and destruction. */
    std::vector<EventEmitter*> views;
};
} // namespace vorn::webview
