#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <utility>

namespace olvanto::host
{
/** Follows what a plug-in sends under stress: every note only on channel 10 or 1 with a note number 0..127,
    every event inside its block, and, when asked after a stop, no note still sounding. Also counts the
    note-ons. */
class StressOutputCheck
{
public:
    /** One output event at sample of a block of numSamples samples. */
    void take (int sample, const juce::MidiMessage& m, int numSamples)
    {
        if (sample < 0 || sample >= numSamples)
            fault ("an event outside its block: " + m.getDescription());
        if (! m.isNoteOnOrOff())
            return;
        if (m.getChannel() != 1 && m.getChannel() != 10)
            fault ("a note on channel " + juce::String (m.getChannel()) + ": " + m.getDescription());
        if (m.getNoteNumber() < 0 || m.getNoteNumber() > 127)
            fault ("a note number out of range: " + m.getDescription());
        auto& count = sounding[m.getChannel() - 1][m.getNoteNumber() & 127];
        if (m.isNoteOn())
        {
            ++count;
            ++noteOns;
        }
        else if (count > 0)
        {
            --count;
        }
    }

    void take (const juce::MidiBuffer& midi, int numSamples)
    {
        for (const auto metadata : midi)
            take (metadata.samplePosition, metadata.getMessage(), numSamples);
    }

    /** Notes a fault for every note still sounding, and forgets them. */
    void expectSilence (const juce::String& when)
    {
        for (int channel = 0; channel < 16; ++channel)
            for (int note = 0; note < 128; ++note)
                if (std::exchange (sounding[channel][note], 0) != 0)
                    fault ("note " + juce::String (note) + " on channel " + juce::String (channel + 1)
                           + " still sounding " + when);
    }

    juce::StringArray faults;
    int noteOns = 0;

private:
    void fault (const juce::String& what)
    {
        // A broken plug-in repeats its fault at every block; the first few tell the story.
        if (faults.size() < 50)
            faults.add (what);
    }

    int sounding[16][128] {};
};

/** Adds up to three random events to a block's input: notes (often in the drum range) and control changes on
    any channel. */
inline void addRandomStressInput (juce::Random& random, juce::MidiBuffer& midi, int numSamples)
{
    for (int i = random.nextInt (4); --i >= 0;)
    {
        const int sample = random.nextInt (numSamples);
        const int channel = 1 + random.nextInt (16);
        const int note = random.nextBool() ? 36 + random.nextInt (14) : random.nextInt (128);
        if (random.nextInt (4) == 0)
            midi.addEvent (juce::MidiMessage::controllerEvent (channel, random.nextInt (128), random.nextInt (128)),
                           sample);
        else if (random.nextBool())
            midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) (1 + random.nextInt (127))), sample);
        else
            midi.addEvent (juce::MidiMessage::noteOff (channel, note), sample);
    }
}
} // namespace olvanto::host
