#pragma once

#include "processor/CachedParameters.h"
#include "processor/DrumKit.h"
#include "processor/MidiUtils.h"
#include "processor/MidiCcMap.h"
#include "processor/Model.h"
#include "processor/ModelInfo.h"
#include "processor/NoteHistory.h"
#include "processor/ParameterListener.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

/** The plug-in processor: one per plug-in instance, the owner of every piece of engine state.

    The step driver, the generator, scale tracking, the control-change map, the note histories and the
    output queue (the vorn::MidiUtils base) all work on members of this class; their method definitions live in one source file
    per concern. Members are declared in groups whose order fixes construction and destruction.
*/
class OlvantoAudioProcessor : public juce::AudioProcessor, public vorn::MidiUtils, public juce::AsyncUpdater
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

    /** Sets a parameter by ID to a plain value, snapped to its range, notifying the host; an unknown
        ID does nothing. Message thread. */
    void setParameterPlainValue (const juce::String& parameterId, float plainValue);

    /** Writes the settings a model's output voice starts from through the parameters. Message thread. */
    void applyModelDefaults (const ModelInfo& entry);

    /** Writes the last "exportbars" bars of generated notes to the export MIDI file and answers its path;
        empty when nothing was played yet or the file could not be written. Message thread. */
    juce::String exportMidiToTempFile();

    /** Loads catalog entry index and makes it the current model; an index outside the catalog or a file
        that does not load leaves the current model. Message thread. */
    void selectModel (int index);

    /** The "model" listener: selects the chosen model and applies its defaults, unless a state restore
        made the choice. Message thread. */
    void modelListenerCallback();

    /** The "scaleroot" and "scale" listeners. Message thread. */
    void scaleRootListenerCallback (float newValue);
    void scaleListenerCallback (float newValue);

    /** Reads the three drum kits from the models folder; a missing or invalid file leaves its kit empty.
        Constructor only. */
    void loadDrumKits (const juce::File& modelsFolder);

    /** Fills the built-in control-change map. Constructor only: the audio thread reads the map without a
        lock, so it must not change once blocks are processed. */
    void setupMidiCcMap();

    /** Applies every control change of the block's incoming MIDI, any channel, in buffer order: sets the
        bound parameters (notifying the host) and runs the trigger actions. Audio thread; allocates nothing
        of its own and never waits. Called once per block by block processing. */
    void applyMidiCcMap (const juce::MidiBuffer& midi);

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

    // Loaded model: written only under modelLock on the message thread; the audio thread only try-locks.
    std::unique_ptr<Model> currentModel;
    juce::CriticalSection modelLock;
    std::atomic<int> modelGeneration { 0 };

    // Drum kits, in "drumkit" choice order; read-only once the constructor has loaded them.
    std::vector<DrumKit> drumKits;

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

    // Note histories: every note sent and every note received, for the live view and the MIDI export
    NoteHistory generatedNotes;
    NoteHistory inputNotes;
    // Control-change map: indexed by controller number, filled in the constructor, then immutable apart from
    // each entry's lastHigh (audio thread only). Declared before the parameter listeners, so they go first.
    std::array<MidiCcBinding, numMidiCcNumbers> ccBindings;

    // Listeners on "scaleroot", "scale" and "model", in that order.
    std::vector<std::unique_ptr<vorn::ParameterListener>> parameterListeners;

private:
    void bindCc (int controllerNumber, const char* parameterId, int mode);
    /** Control change 89: asks the next block for a new groove. Audio thread; one atomic exchange. */
    void regenerateAction();

    void processMidi (juce::MidiBuffer& midiMessages);
    void lookUpCachedParameters();
    void createParameterListeners();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OlvantoAudioProcessor)
    // Last member: cleared first on destruction, so work posted to the message thread sees no processor.
    JUCE_DECLARE_WEAK_REFERENCEABLE (OlvantoAudioProcessor)
};
