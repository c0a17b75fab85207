#pragma once

#include <juce_core/juce_core.h>

/** The largest model or drum-kit file the plug-in reads: far above any real model (tens of megabytes), and
    small enough that refusing a larger file before reading it keeps a damaged or hostile file from taking
    the host's memory. */
inline constexpr juce::int64 maxModelFileBytes = juce::int64 { 1 } << 30;
