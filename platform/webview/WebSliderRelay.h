#pragma once

#include "platform/webview/WebControlRelay.h"

namespace vorn::webview
{
/** The plug-in side of a page slider ("__juce__slider" + name): keeps the slider's value in the
    parameter's own units (the page module calls it the scaled value) and the range the page maps it
    with, and reports the page's changes and drags to its listeners.

    Message thread only.
*/
class WebSliderRelay : public WebControlRelay
{
public:
    /** The range and texts the page module reads; the defaults are the module's own. */
    struct Properties
    {
        float start = 0.0f;
        float end = 1.0f;
        float skew = 1.0f;
        juce::String name;
        juce::String label;
        int numSteps = 100;
        float interval = 0.0f;
        int parameterIndex = -1;
    };

    /** Told of what the page does with the slider, on the message thread. */
    struct Listener
    {
        virtual ~Listener() = default;
        /** The page set a new value; `getValue` answers it. */
        virtual void sliderValueChanged (WebSliderRelay& relay) = 0;
        /** The user started a drag: the following values belong to one gesture. */
        virtual void sliderDragStarted (WebSliderRelay& relay) = 0;
        /** The drag is over (the page said so, or the page went away while dragging). */
        virtual void sliderDragEnded (WebSliderRelay& relay) = 0;
    };

    /** The page finds the slider by `name`. Message thread. */
    explicit WebSliderRelay (const juce::String& name);

    /** Sets the value the page shows and sends it to the page. Non-finite values are ignored. Message thread. */
    void setValue (float newValue);

    /** The current value, in the parameter's units. Message thread. */
    float getValue() const noexcept { return value; }

    /** Sets the range and texts and sends them to the page. Message thread. */
    void setProperties (const Properties& newProperties);

    /** The properties last set. Message thread. */
    const Properties& getProperties() const noexcept { return properties; }

    /** True between the page's drag start and its drag end. Message thread. */
    bool isDragging() const noexcept { return dragging; }

    /** Message thread; a listener may remove itself while being told. */
    void addListener (Listener* listener) { listeners.add (listener); }
    /** Message thread. */
    void removeListener (Listener* listener) { listeners.remove (listener); }

private:
    juce::var getValueForPage() const override;
    void writeProperties (juce::DynamicObject& event) const override;
    void handleValueFromPage (const juce::var& newValue) override;
    void handleOtherPageEvent (const juce::String& eventType) override;
    void pageClosed() override;

    float value = 0.0f;
    Properties properties;
    bool dragging = false;
    juce::ListenerList<Listener> listeners;
};
} // namespace vorn::webview
