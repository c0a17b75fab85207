#pragma once

#include "processor/models/ModelInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

/** The fifty parameters in host order, one per entry of the parameter table; the "model" choices are the
    catalog's display names ("No models" for an empty catalog). The processor's layout is made of them; they
    need no processor to live. Message thread; no side effect. */
std::vector<std::unique_ptr<juce::RangedAudioParameter>> makeParameters (const std::vector<ModelInfo>& catalog);
