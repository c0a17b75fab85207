// A bypassed plug-in lets its input through and leaves no note of its own sounding.
#include "processor/shell/OlvantoAudioProcessor.h"
#include "tests/support/MidiEvents.h"
#include "tests/support/EngineInspector.h"

#include <gtest/gtest.h>

TEST (Bypass, PassesTheInputThroughAndEndsTheNotesAlreadyPlayed)
{
    for (const bool doublePrecision : { false, true })
    {
        OlvantoAudioProcessor processor;
        EngineInspector engine { processor.engine };
        juce::MidiBuffer played;
        engine.scheduleNote (1, 60, 100, {}, played, 0, 16, 4, 48000.0, 0.0);
        engine.scheduleNote (10, 36, 90, {}, played, 0, 32, 1, 48000.0, 0.0);
        ASSERT_EQ (engine.getNumQueuedEvents(), 2);

        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (3, 50, (juce::uint8) 90), 10);
        if (doublePrecision)
        {
            juce::AudioBuffer<double> audio (0, 64);
            processor.processBlockBypassed (audio, midi);
        }
        else
        {
            juce::AudioBuffer<float> audio (0, 64);
            processor.processBlockBypassed (audio, midi);
        }

        const auto events = olvanto::test::eventsOf (midi);
        int inputs = 0, noteOffs = 0;
        for (const auto& e : events)
        {
            if (e.message.isNoteOn() && e.message.getChannel() == 3 && e.sample == 10)
                ++inputs;
            else if (e.message.isNoteOff() && e.sample == 0)
                ++noteOffs;
            else
                ADD_FAILURE() << "unexpected " << e.message.getDescription();
        }
        EXPECT_EQ (inputs, 1) << events;
        EXPECT_EQ (noteOffs, 2) << events;
        EXPECT_EQ (engine.getNumQueuedEvents(), 0);
    }
}
