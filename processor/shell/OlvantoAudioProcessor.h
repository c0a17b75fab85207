#pragma once

#include "processor/engine/Engine.h"
#include "processor/history/NoteHistory.h"
#include "processor/models/DrumKit.h"
#include "processor/models/Model.h"
#include "processor/models/ModelInfo.h"
#include "processor/parameters/CachedParameters.h"
#include "processor/parameters/MidiCcMap.h"
#include "processor/parameters/ParameterListener.h"
#include "processor/scales/PublishedScale.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

/** The plug-in processor: one per plug-in instance, what the host sees.

    It keeps the parameters, the state, the model catalog and its lock, the values other threads share and
    the note histories, and hands each block to the Engine it owns (processor/engine/Engine.h). The values
    other threads share are gathered in one group below, each with the threads that write and read it.
    Members are declared in groups whose order fixes construction and destruction.
*/
class OlvantoAudioProcessor : public juce::AudioProcessor, public juce::AsyncUpdater
{
public:
    /** Message thread. */
    OlvantoAudioProcessor();
    /** A processor offering the given catalog instead of the models folder's, e.g. for tests that need
        catalogs of their own. Message thread. */
    explicit OlvantoAudioProcessor (std::vector<ModelInfo> catalog);
    ~OlvantoAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    /** Sizes the input storage; the next playing block counts as a playback start. The queue is emptied; the
        notes still sounding get their queued note-offs at the start of the next block. Whatever thread the
        host prepares on, never during a block. */
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midiMessages) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    /** Bypassed (by the host or its wrapper), the input passes through and the notes already played get
        their note-offs now, so none is left sounding for as long as the bypass lasts. */
    void processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midiMessages) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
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

    /** The control changes that act where they fall among the block's steps rather than at its start: control
        change 17 with the value 1 asks for a new groove at the next bar line. Answers whether message was one.
        Audio thread; called for each event of a playing block by the input recording. */
    bool applyTimedControlChange (const juce::MidiMessage& message);

    /** Records one incoming event of a playing block at its position in 16th steps: learn notes and the timed
        control changes are taken here, notes go to the engine's input. model is the block's model or null.
        Audio thread. */
    void recordInputEvent (const Model* model, const juce::MidiMessage& message, double position);

    /** Whether the last block played; the next playing block after one that did not is a playback start. */
    bool wasPlayingLastBlock() const { return wasPlaying; }

    /** Makes root and mask the current scale and writes them back to the parameters. Message thread. */
    void setScale (int root, int mask);

    /** Writes the current scale into "scaleroot", "scale" and "scalemode". Message thread. */
    void pushScaleToParameters();

    //==============================================================================
    // Cross-thread values: the only members one thread writes and another reads without a lock (besides the
    // note histories' own spin lock, currentModel behind modelLock and the parameters' own atomics). Each says
    // who writes it and who reads it; "host thread" is whichever thread the host restores or prepares on.

    /** A restore's model choice, so the model listener keeps the restored settings. Written by setStateInformation
        (host thread); taken by the model listener and cleared after the restore (message thread). -1 for none. */
    std::atomic<int> pendingRestoredModelIndex { -1 };
    /** Learning ended; the scale mode must return to Select. Set by the audio thread, taken by handleAsyncUpdate
        on the message thread. */
    std::atomic<bool> learnFinished { false };
    /** A new groove is asked for. Set by the editor (message thread) and control change 89 (audio thread); taken
        by the next block (audio thread). */
    std::atomic<bool> newGrooveRequested { false };
    /** The seed the random streams derive from. Written by the constructor, a restore (host thread) and a new
        groove (audio thread); read by the audio thread and the saved state (host thread). */
    std::atomic<std::int64_t> grooveSeed { 0 };
    /** A restored seed waits to be derived. Set by setStateInformation (host thread); taken by the next block. */
    std::atomic<bool> reseedRequested { false };
    /** Semitones of root changes not yet carried over. Added to by any scale writer (message or audio thread);
        taken by the audio thread's next step. */
    std::atomic<int> pendingTranspose { 0 };
    /** A packed change between two scales of one size, not yet carried over (-1: none). Merged by any scale writer
        (message or audio thread); taken by the audio thread's next step. */
    std::atomic<std::int64_t> pendingScaleChange { -1 };
    /** The processor changed the scale itself and the parameters must follow. Set by the audio thread and
        setScale (message thread); taken by handleAsyncUpdate (message thread). */
    std::atomic<bool> scaleChangedFlag { false };
    /** Rises with every model swap. Written under modelLock by the message thread; read by the audio thread to
        tell that its histories and kept bars belong to an older model. */
    std::atomic<int> modelGeneration { 0 };
    /** The step being played, -1 while stopped. Written by the audio thread (and releaseResources); read by the
        editor's live view (message thread). */
    std::atomic<int> currentStep { -1 };
    /** Whether the transport plays. Written by the audio thread (and releaseResources); read by the editor. */
    std::atomic<bool> transportPlaying { false };

    /** The current scale: root, mask and change counter in one word. Written by the listeners, setScale and a
        restore (message thread) and by detection and learning (audio thread); read by the engine (audio
        thread), the editor and the saved state. */
    PublishedScale publishedScale;
    /** Read views of publishedScale, one part each; take publishedScale.load() for a root and mask together. */
    const PublishedScale::RootView currentScaleRoot { publishedScale };
    const PublishedScale::MaskView currentScaleMask { publishedScale };
    const PublishedScale::CounterView scaleChangeCounter { publishedScale };

    //==============================================================================
    // What the editor, the saved state and the other subsystems share with the engine.

    // Model catalog: made before the parameters (the "model" choices are its names), fixed after.
    std::vector<ModelInfo> modelList;

    // Parameters, and the engine's pointers to them (looked up once by the constructor).
    juce::AudioProcessorValueTreeState parameters;
    CachedParameters cachedParameters;
    bool pushingScaleToParameters = false; ///< message thread: the listeners see the processor's own write-back

    // Loaded model: written only under modelLock on the message thread; the audio thread only try-locks.
    std::unique_ptr<Model> currentModel;
    juce::CriticalSection modelLock;

    // Drum kits, in "drumkit" choice order; read-only once the constructor has loaded them.
    std::vector<DrumKit> drumKits;

    // Tells the editor that transportPlaying changed (message thread listeners).
    juce::ChangeBroadcaster transportBroadcaster;

    // Note histories: every note sent and every note received, for the live view and the MIDI export; the
    // audio thread writes them, other threads read them under their own spin locks.
    NoteHistory generatedNotes;
    NoteHistory inputNotes;

    //==============================================================================
    /** The generation engine, handed the parameters, the shared values, the note histories and the kits it
        reads. Audio thread only, apart from the playback-start reset and prepareToPlay. */
    Engine engine { EngineLinks { cachedParameters, publishedScale, modelGeneration, currentStep, grooveSeed,
                                  pendingTranspose, pendingScaleChange, scaleChangedFlag, learnFinished, generatedNotes,
                                  inputNotes, drumKits, *this } };

    // Tables filled by the constructor and read-only after.
    /** The control-change map, indexed by controller number; only each entry's lastHigh changes (audio
        thread). Declared before the parameter listeners, so they go first. */
    std::array<MidiCcBinding, numMidiCcNumbers> ccBindings;

    // Listeners on "scaleroot", "scale" and "model", in that order.
    std::vector<std::unique_ptr<vorn::ParameterListener>> parameterListeners;

private:
    // Block and transport: audio thread only, apart from prepareToPlay, which the host never runs during a
    // block.
    juce::MidiBuffer inputBuffer; ///< the block's incoming events, swapped out of the host's buffer
    bool wasPlaying = false;      ///< whether the last block played
    /** The note-offs that were queued when the host prepared again, by (channel - 1) x 128 + note; the next
        block sends them. Written by prepareToPlay, read by the blocks, never at the same time. */
    std::bitset<16 * 128> noteOffsOwed;

    void bindCc (int controllerNumber, const char* parameterId, int mode);
    /** Control change 89: asks the next block for a new groove. Audio thread; one atomic exchange. */
    void regenerateAction();

    void processMidi (juce::MidiBuffer& midiMessages, int numSamples);
    void takeRequestsFromOtherThreads();
    void processPlayingBlock (juce::MidiBuffer& midiOut, int numSamples, const Engine::Position& position,
                              double sampleRate);
    void processStoppedBlock (juce::MidiBuffer& midiOut);
    /** Sends, at sample 0, the note-offs prepareToPlay kept from the queue. Audio thread. */
    void sendNoteOffsOwed (juce::MidiBuffer& midiOut);
    void createParameterListeners();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OlvantoAudioProcessor)
    // Last member: cleared first on destruction, so work posted to the message thread sees no processor.
    JUCE_DECLARE_WEAK_REFERENCEABLE (OlvantoAudioProcessor)
};
