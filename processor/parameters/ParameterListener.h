#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace vorn
{
/** Watches one parameter and hands each new plain value to a callback on the message thread.

    A change made on the message thread runs the callback before the change returns; a change made on
    any other thread (the host's, the audio thread) posts one asynchronous update, so the callback
    runs later on the message thread with the latest value, however many changes came in between.
    Repeats, and changes that snap to the same plain value, are dropped.
*/
class ParameterListener : private juce::AudioProcessorParameter::Listener, private juce::AsyncUpdater
{
public:
    /** Registers with the parameter; does not call the callback. Message thread. */
    ParameterListener (juce::RangedAudioParameter& parameterToWatch, std::function<void (float)> callbackToUse);

    /** Unregisters; a pending update is cancelled and never delivered. Message thread. */
    ~ParameterListener() override;

private:
    void parameterValueChanged (int parameterIndex, float newNormalisedValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    void handleAsyncUpdate() override;

    float plainValueOf (float normalisedValue) const;

    juce::RangedAudioParameter& parameter;
    std::function<void (float)> callback;
    std::atomic<float> lastValue; ///< written by whichever thread changes the parameter

    JUCE_DECLARE_NON_COPYABLE (ParameterListener)
};
} // namespace vorn
