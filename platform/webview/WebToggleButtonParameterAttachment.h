#pragma once

#include "platform/webview/WebToggleButtonRelay.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vorn::webview
{
/** Binds a toggle relay to a parameter (on at a normalised value of 0.5 or more): gives the relay
    the parameter's name and its current state at once, follows the parameter whichever thread
    changes it (the page hears of it on the message thread), and sets the parameter from the page
    as one gesture per switch.

    Built and destroyed on the message thread; the parameter and the relay must outlive it.
*/
class WebToggleButtonParameterAttachment : private WebToggleButtonRelay::Listener
{
public:
    /** `undoManager` may be null; with one, each switch starts a new transaction. */
    WebToggleButtonParameterAttachment (juce::RangedAudioParameter& parameter, WebToggleButtonRelay& relay,
                                        juce::UndoManager* undoManager = nullptr);
    ~WebToggleButtonParameterAttachment() override;

    WebToggleButtonParameterAttachment (const WebToggleButtonParameterAttachment&) = delete;
    WebToggleButtonParameterAttachment& operator= (const WebToggleButtonParameterAttachment&) = delete;

private:
    void parameterChanged (float newValue);
    bool isOn() const;

    void toggleStateChanged (WebToggleButtonRelay&) override;

    juce::RangedAudioParameter& parameter;
    WebToggleButtonRelay& relay;
    juce::ParameterAttachment attachment;

    /** Set while the page's state is being written, so that it is not sent back to the page. */
    bool settingParameter = false;
};
} // namespace vorn::webview
