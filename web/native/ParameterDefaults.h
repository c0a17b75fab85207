#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vorn::web
{
/** An object with one property per ranged parameter of the processor, in its parameter order: the
    parameter's ID and its normalised default (0 to 1). Other parameters are left out. Message thread. */
juce::var getParameterDefaults (const juce::AudioProcessor& processor);
} // namespace vorn::web
