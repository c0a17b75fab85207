#pragma once

#include "processor/CachedParameters.h"
#include "processor/ModelInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <vector>

/** The plug-in processor: one per plug-in instance, the owner of every piece of engine state.

    The step driver, the generator, scale tracking, the control-change map, the note histories and the
    output queue all work on members of this class; their method definitions live in one source file
    per concern. Members are declared in groups whose order fixes construction and destruction.
*/
class OlvantoAudioProcessor : public juce::AudioProcessor, public juce::AsyncUpdater
{
public:
    /** Message thread. */
    OlvantoAudioProcessor();
    ~OlvantoAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midiMessages) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void handleAsyncUpdate() override;

    /** The buses for a host: one inactive "MIDI Input" and one inactive "MIDI Output" bus with empty
        channel sets under Live and SONAR (see hostWantsMidiBuses), none at all elsewhere. */
    static BusesProperties makeBusesProperties (const juce::String& hostPath);

    /** The sorted catalog of the models folder beside the plug-in file. Called once, by the constructor,
        before the parameter layout is built, since the "model" choices are the catalog's display names. */
    static std::vector<ModelInfo> scanModels();

    /** The fifty parameters in host order. Reads the model catalog; no side effect. */
    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout() const;

    //==============================================================================
    // Cross-thread requests and flags
    std::atomic<int> pendingRestoredModelIndex { -1 };
    int learnAnchorNote = -1;
    int lastLearnMode = 0;
    std::atomic<bool> learnFinished { false };
    std::atomic<bool> newGrooveRequested { false };
    std::atomic<std::int64_t> grooveSeed { 0 };
    std::atomic<bool> reseedRequested { false };
    std::atomic<int> pendingTranspose { 0 };
    std::atomic<std::int64_t> pendingScaleChange { -1 };

    // Model catalog
    std::vector<ModelInfo> modelList;

    // Parameters
    juce::AudioProcessorValueTreeState parameters;
    CachedParameters cachedParameters;

    // Scale
    std::atomic<bool> scaleChangedFlag { false };
    std::atomic<int> currentScaleRoot { 0 };
    std::atomic<int> currentScaleMask { 4095 };
    std::atomic<int> scaleChangeCounter { 0 };
    double pitchClassWeights[12] {};

    // Block and transport
    juce::MidiBuffer inputBuffer;
    bool wasPlaying = false;

    // Random streams
    juce::Random samplerRandom;
    juce::Random velocityRandom;
    std::uint64_t stepNoiseSeeds[8] {};

    // Published playback state
    std::atomic<int> currentStep { -1 };
    std::atomic<bool> transportPlaying { false };
    juce::ChangeBroadcaster transportBroadcaster;

private:
    void processMidi (juce::MidiBuffer& midiMessages);
    void lookUpCachedParameters();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OlvantoAudioProcessor)
    // Last member: cleared first on destruction, so work posted to the message thread sees no processor.
    JUCE_DECLARE_WEAK_REFERENCEABLE (OlvantoAudioProcessor)
};
