/*
 * Gives a host or a relay a set of float, bool, choice and int parameters to change and observe,
 * while the audio, program and state callbacks do nothing. The constructor registers the
 * parameters with the base class, which owns them, and keeps plain pointers so that tests can
 * reach each one by its type.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A processor with one parameter of each kind the web view's relays bind, and nothing else: the
    relay tests and the relay test page's host use it. Message thread for construction. */
class RelayFixtureProcessor : public juce::AudioProcessor
{
public:
    // The order of the calls sets the parameter indices, 0 for level to 4 for only, which
    // RelayHostLog writes in its lines. With a skew of 0.5 the level is 100 times the square of
    // the normalised value, so its default of 25 sits at 0.5.
    RelayFixtureProcessor()
    {
        // 0..100 in steps of 0.5, skewed towards the low end.
        addParameter (level = new juce::AudioParameterFloat (juce::ParameterID { "level", 1 }, "Level",
                                                             juce::NormalisableRange<float> (0.0f, 100.0f, 0.5f, 0.5f),
                                                             25.0f,
                                                             juce::AudioParameterFloatAttributes().withLabel ("%")));
        addParameter (hold = new juce::AudioParameterBool (juce::ParameterID { "hold", 1 }, "Hold", false));
        // Four choices span indices 0 to 3, so the default "Low" is 1/3 when normalised.
        addParameter (mode = new juce::AudioParameterChoice (juce::ParameterID { "mode", 1 }, "Mode",
                                                             juce::StringArray { "Off", "Low", "Mid", "High" }, 1));
        addParameter (note = new juce::AudioParameterInt (juce::ParameterID { "note", 1 }, "Note", 0, 127, 60));
        // A single choice leaves index 0 as the sole value, the edge case of a range without
        // width.
        addParameter (only = new juce::AudioParameterChoice (juce::ParameterID { "only", 1 }, "Only",
                                                             juce::StringArray { "No models" }, 0));
    }

    // Owned by the processor.
    juce::AudioParameterFloat* level;
    juce::AudioParameterBool* hold;
    juce::AudioParameterChoice* mode;
    juce::AudioParameterInt* note;
    juce::AudioParameterChoice* only;

    const juce::String getName() const override { return "Fixture"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    // Leaves both buffers as they came in.
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    // JUCE expects at least one program, even from a processor that has none to offer.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    // Writes nothing, so a save and restore leaves the parameters at their current values.
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};
