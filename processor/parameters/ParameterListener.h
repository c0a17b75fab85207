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
    Repeats, and changes that snap to the same plain value, are dropped where they are made: values
    A, B, A from another thread still deliver A, even when A was delivered before.

    The move to the message thread is the framework's juce::ParameterAttachment. What it does not do,
    dropping the repeats, is done by a listener of this class's own on the changing thread, which the
    parameter calls before the attachment (it calls the newest listener first).
*/
class ParameterListener : private juce::AudioProcessorParameter::Listener
{
public:
    /** Registers with the parameter; does not call the callback. Message thread. */
    ParameterListener (juce::RangedAudioParameter& parameterToWatch, std::function<void (float)> callbackToUse);

    /** Unregisters; a pending update is cancelled and never delivered. Message thread. */
    ~ParameterListener() override;

private:
    void parameterValueChanged (int parameterIndex, float newNormalisedValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    /** The attachment's callback, on the message thread: delivers lastValue when it moved since the last time. */
    void deliver();

    float plainValueOf (float normalisedValue) const;

    juce::RangedAudioParameter& parameter;
    std::function<void (float)> callback;
    std::atomic<float> lastValue; ///< written by whichever thread changes the parameter, read on the message thread
    std::atomic<bool> moved { false };    ///< set with lastValue by the changing thread, taken by deliver
    juce::ParameterAttachment attachment; ///< after the fields its callback reads, so it goes first

    JUCE_DECLARE_NON_COPYABLE (ParameterListener)
};
} // namespace vorn
