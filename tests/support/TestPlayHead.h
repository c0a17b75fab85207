#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace olvanto::test
{

/** A play head whose answer the test sets: the playing flag, and a tempo and a time in samples that are
    each optional (unset means the host does not give it). With hasPosition false it gives no position at
    all. Read by the processor on the audio thread; set it only between blocks. */
class TestPlayHead : public juce::AudioPlayHead
{
public:
    bool hasPosition = true;
    bool playing = false;
    juce::Optional<double> bpm = 120.0;
    juce::Optional<juce::int64> timeInSamples = juce::int64 { 0 };

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setBpm (bpm);
        info.setTimeInSamples (timeInSamples);
        return info;
    }
};

} // namespace olvanto::test
