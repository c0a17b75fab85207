#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/** What a host hears of the changes made on the message thread (the page's, through the relays), one
    line each: "begin <index>", "<index>=<normalised value>", "end <index>". Changes made on other
    threads are left out: they are the test's own. Read it on the message thread. */
class RelayHostLog : public juce::AudioProcessorListener
{
public:
    std::vector<juce::String> lines;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
            lines.push_back (juce::String (index) + "=" + juce::String (value, 4));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
            lines.push_back ("begin " + juce::String (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
            lines.push_back ("end " + juce::String (index));
    }
};
