#pragma once

#include "platform/webview/WebSliderRelay.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vorn::webview
{
/** Binds a slider relay to a parameter: gives the relay the parameter's range and texts and its
    current value at once, follows the parameter whichever thread changes it (the page hears of it
    on the message thread), and sets the parameter from the page, a drag as one gesture.

    Built and destroyed on the message thread; the parameter and the relay must outlive it.
*/
class WebSliderParameterAttachment : private WebSliderRelay::Listener
{
public:
    /** `undoManager` may be null; with one, each page change or drag starts a new transaction. */
    WebSliderParameterAttachment (juce::RangedAudioParameter& parameter, WebSliderRelay& relay,
                                  juce::UndoManager* undoManager = nullptr);
    ~WebSliderParameterAttachment() override;

    WebSliderParameterAttachment (const WebSliderParameterAttachment&) = delete;
    WebSliderParameterAttachment& operator= (const WebSliderParameterAttachment&) = delete;

private:
    void parameterChanged (float newValue);

    void sliderValueChanged (WebSliderRelay&) override;
    void sliderDragStarted (WebSliderRelay&) override;
    void sliderDragEnded (WebSliderRelay&) override;

    juce::RangedAudioParameter& parameter;
    WebSliderRelay& relay;
    juce::ParameterAttachment attachment;

    /** Set while the page's value is being written, so that it is not sent back to the page. */
    bool settingParameter = false;
    /** Between the gesture's begin and end, which this attachment owes the host. */
    bool inGesture = false;
};
} // namespace vorn::webview
