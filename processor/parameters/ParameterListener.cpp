#include "processor/parameters/ParameterListener.h"

namespace vorn
{
ParameterListener::ParameterListener (juce::RangedAudioParameter& parameterToWatch,
                                      std::function<void (float)> callbackToUse)
    : parameter (parameterToWatch), callback (std::move (callbackToUse)),
      lastValue (plainValueOf (parameterToWatch.getValue())),
      attachment (parameterToWatch, [this] (float) { deliver(); })
{
    // Added after the attachment, so the parameter calls this one first and a change is marked before the
    // attachment can deliver it.
    parameter.addListener (this);
}

ParameterListener::~ParameterListener()
{
    parameter.removeListener (this);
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
    moved.store (true);
}

void ParameterListener::parameterGestureChanged (int /*parameterIndex*/, bool /*gestureIsStarting*/) {}

void ParameterListener::deliver()
{
    // The attachment reports every change; only one that moved the plain value reaches the callback, and
    // changes coalesced into one update deliver once.
    if (moved.exchange (false) && callback)
        callback (lastValue.load());
}
} // namespace vorn
