#include "processor/parameters/ParameterListener.h"

namespace vorn
{
ParameterListener::ParameterListener (juce::RangedAudioParameter& parameterToWatch,
                                      std::function<void (float)> callbackToUse)
    : parameter (parameterToWatch),
      callback (std::move (callbackToUse)),
      lastValue (plainValueOf (parameterToWatch.getValue()))
{
    parameter.addListener (this);
}

ParameterListener::~ParameterListener()
{
    parameter.removeListener (this);
    cancelPendingUpdate();
}

float ParameterListener::plainValueOf (float normalisedValue) const
{
    return parameter.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalisedValue));
}

void ParameterListener::parameterValueChanged (int /*parameterIndex*/, float newNormalisedValue)
{
    const float plain = plainValueOf (newNormalisedValue);
    if (plain == lastValue.load())
        return;

    lastValue.store (plain);

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        cancelPendingUpdate();
        handleAsyncUpdate();
    }
    else
    {
        triggerAsyncUpdate();
    }
}

void ParameterListener::parameterGestureChanged (int /*parameterIndex*/, bool /*gestureIsStarting*/)
{
}

void ParameterListener::handleAsyncUpdate()
{
    if (callback)
        callback (lastValue.load());
}
} // namespace vorn
