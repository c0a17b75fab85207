#pragma once

#include "platform/webview/WebComboBoxRelay.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vorn::webview
{
/** Binds a combo-box relay to a choice parameter (or any parameter with value texts): gives the relay
    the parameter's name and choices and its current choice at once, follows the parameter whichever
    thread changes it (the page hears of it on the message thread), and sets the parameter from the
    page as one gesture per choice. Choice i of n travels as i / (n - 1).

    Built and destroyed on the message thread; the parameter and the relay must outlive it.
*/
class WebComboBoxParameterAttachment : private WebComboBoxRelay::Listener
{
public:
    /** `undoManager` may be null; with one, each choice starts a new transaction. */
    WebComboBoxParameterAttachment (juce::RangedAudioParameter& parameter, WebComboBoxRelay& relay,
                                    juce::UndoManager* undoManager = nullptr);
    ~WebComboBoxParameterAttachment() override;

    WebComboBoxParameterAttachment (const WebComboBoxParameterAttachment&) = delete;
    WebComboBoxParameterAttachment& operator= (const WebComboBoxParameterAttachment&) = delete;

private:
    void parameterChanged (float newValue);
    /** The relay's value of the choice nearest to a normalised value. */
    float toRelayValue (float normalisedValue) const;

    void comboBoxChanged (WebComboBoxRelay&) override;

    juce::RangedAudioParameter& parameter;
    WebComboBoxRelay& relay;
    const int numChoices;
    juce::ParameterAttachment attachment;

    /** Set while the page's choice is being written, so that it is not sent back to the page. */
    bool settingParameter = false;
};
} // namespace vorn::webview
