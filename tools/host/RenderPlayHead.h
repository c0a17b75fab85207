#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace olvanto::host
{
/** The transport of a render or a stress run: a tempo in 4/4 from time 0, moved on (and, in a stress run,
    changed) between blocks. The plug-in reads it on the thread that runs its blocks. */
class RenderPlayHead : public juce::AudioPlayHead
{
public:
    RenderPlayHead (double sampleRateToUse, double bpmToUse) : sampleRate (sampleRateToUse), bpm (bpmToUse) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        const double quarters = (double) timeInSamples / (sampleRate * 60.0 / bpm);
        const auto bar = (juce::int64) std::floor (quarters / 4.0);
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setTimeInSamples (timeInSamples);
        info.setTimeInSeconds ((double) timeInSamples / sampleRate);
        info.setPpqPosition (quarters);
        info.setPpqPositionOfLastBarStart ((double) bar * 4.0);
        info.setBarCount (bar);
        return info;
    }

    double sampleRate;
    double bpm;
    juce::int64 timeInSamples = 0;
    bool playing = false;
};
} // namespace olvanto::host
