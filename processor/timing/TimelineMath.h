#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdint>
#include <limits>

/** Reading the host's timeline: the tempo and block start a play-head position gives, grid-unit lengths,
    and the rounding every timing computation shares. Pure functions, any thread. */
namespace vorn::timeline
{

/** The tempo used when the host gives none. */
inline constexpr double defaultTempo = 120.0;

/** The host tempo in BPM; 120 when the position is absent or carries no usable tempo (a host that reports
    0 or a negative tempo would otherwise make every grid unit infinitely long). */
inline double hostTempo (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position)
{
    if (position.hasValue())
        if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0)
            return *bpm;
    return defaultTempo;
}

/** The host's time in samples of the block's first sample; 0 when the host gives none. */
inline std::int64_t blockStart (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position)
{
    if (position.hasValue())
        if (const auto time = position->getTimeInSamples(); time.hasValue())
            return *time;
    return 0;
}

/** Samples in one grid unit when a bar of four beats holds unitsPerBar units. */
inline double samplesPerUnit (double sampleRate, double bpm, int unitsPerBar)
{
    return sampleRate / (bpm / 60.0) / (unitsPerBar * 0.25);
}

/** The nearest integer, halves away from zero, saturated to the int range (NaN gives 0), so that odd host
    values can never turn into undefined conversions. */
inline int nearestInt (double value)
{
    const double rounded = std::round (value);
    if (std::isnan (rounded))
        return 0;
    if (rounded <= (double) std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    if (rounded >= (double) std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return (int) rounded;
}

/** A whole step count held as double (after floor, ceil or round) as int64, saturated to +-2^62 (NaN gives
    0). Real timelines never come near the limit; it only keeps an unprepared processor (sample rate 0) or a
    wild host time from overflowing the step arithmetic that follows, such as the step after this one. */
inline std::int64_t toStep (double wholeValue)
{
    constexpr std::int64_t limit = std::int64_t { 1 } << 62;
    if (std::isnan (wholeValue))
        return 0;
    if (wholeValue >= (double) limit)
        return limit;
    if (wholeValue <= (double) -limit)
        return -limit;
    return (std::int64_t) wholeValue;
}

} // namespace vorn::timeline
