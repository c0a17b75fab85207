#pragma once

#include "processor/candidates/CandidateLookup.h"
#include "processor/candidates/GrooveRandom.h"
#include "processor/emission/MelodicVoice.h"
#include "processor/emission/MidiUtils.h"
#include "processor/history/NoteHistory.h"
#include "processor/models/DrumKit.h"
#include "processor/models/Model.h"
#include "processor/models/ModelInfo.h"
#include "processor/parameters/CachedParameters.h"
#include "processor/parameters/MidiCcMap.h"
#include "processor/parameters/ParameterListener.h"
#include "processor/scales/PublishedScale.h"
#include "processor/steps/BarSignature.h"
#include "processor/steps/InputTracker.h"
#include "processor/steps/KeepBarsMemory.h"
#include "processor/timing/StepTiming.h"
#include "processor/tokens/RecentSteps.h"
#include "processor/tokens/StepContent.h"
#include "processor/tokens/TokenHistories.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

/** The plug-in processor: one per plug-in instance, the owner of every piece of engine state.

    The engine's state lives in components the processor owns by value (the input tracker, the bar
    signature, the token histories, the candidate lookup, the groove's random streams, the keep-bars memory,
    the recent steps, the melodic voice, and the output queue of the vorn::MidiUtils base). The processor's
    own operations (the step driver, the generator, emission, scale tracking, the control-change map) run
    the components in order; their definitions live in one source file per concern below processor/. The
    values other threads share are gathered in one group below, each with the threads that write and read
    it. Members are declared in groups whose order fixes construction and destruction.
*/
class OlvantoAudioProcessor : public juce::AudioProcessor, public vorn::MidiUtils, public juce::AsyncUpdater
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

    //==============================================================================
    // Engine operations, audio thread only.

    /** Records one incoming event of a playing block at its position in 16th steps: into the list of the
        step it belongs to and, for notes, into inputNotes. model is the block's model or null. */
    void recordInputEvent (const Model* model, const juce::MidiMessage& message, double position);

    /** Returns the engine to the start of a performance; run on the first playing block. */
    void resetForPlaybackStart();

    /** Moves the bar counter on to the next bar; block processing calls it at each bar line, before the step
        that starts there. */
    void countBarLine() { ++barCounter; }

    /** The bar being played, counted from 0 at the performance's first bar line; -1 before it. */
    int getBarCounter() const { return barCounter; }

    /** The absolute step being played, and whether one is: none before the first step of a performance. */
    std::int64_t getStepIndex() const { return stepIndex; }
    bool isStepActive() const { return stepActive; }

    /** Whether the last block played; the next playing block after one that did not is a playback start. */
    bool wasPlayingLastBlock() const { return wasPlaying; }

    /** Closes the step that ended and plays the step that starts at timing (at most once per block). */
    void processStep (const Model* model, const Position& position, juce::MidiBuffer& midiOut, const StepTiming& timing,
                      double sampleRate);

    /** Draws a fresh groove seed and derives the random streams from it. */
    void startNewGroove();

    /** Derives the step noise seeds and the sampler stream from grooveSeed. */
    void deriveRandomStreams();

    /** The input drum class (0..5) of an incoming note number, -1 for notes outside every class. */
    int drumClassForNote (int note) const;

    /** 1 << the note's input drum class when it has one and velocity is above that class's "minvel"
        threshold, else 0. */
    int drumClassBit (int note, int velocity) const;

    /** The 6-bit input code of the current step's input for the step at stepInBar. Melodic input also
        updates the input tracker's held notes, first note, last note and interval and pitch-class evidence. */
    int encodeStepInput (int stepInBar, bool drumInput);

    /** Whether the bar being played is one that generates, by "playeverybar" and "shiftbar"; never
        before the first bar line. */
    bool barGateIsOpen() const;

    /** Generates and emits the step that starts at timing. */
    void generateStep (const Model* model, const Position& position, juce::MidiBuffer& midiOut,
                       const StepTiming& timing, double sampleRate);

    //==============================================================================
    // Candidates: the lists of the candidate lookup, handed the histories, the kit, the bar before and the
    // recent steps. Audio thread; every span answered stays valid until the next lookup or shaping call.

    /** The candidate list of the model after the model history, styles chosen by index (-1 for none). */
    CandidateSpan getModelCandidates (const Model& model, int stepInBar, int firstStyle, int secondStyle);

    /** The candidate list of the selected kit after the kit history; empty without a loaded kit. */
    CandidateSpan getKitCandidates (int stepInBar);

    /** Shapes a kit list by "lock" when the input hit stepInBar in the bar before, or answers it unchanged. */
    CandidateSpan applyLock (CandidateSpan list, int stepInBar, int inputVoice);

    /** Shapes a pitched list by "repeat" from the recent steps, or answers it unchanged. step is absolute. */
    CandidateSpan applyRepeat (CandidateSpan list, std::int64_t step, const Model& model, int referenceNote);

    /** The candidate filter shared with the samplers ("norest"); model is null for a kit list. Defined here:
        the samplers ask it for every candidate. */
    bool acceptCandidate (const Model* model, bool fromKit, std::uint32_t token) const
    {
        return candidates.acceptCandidate (model, fromKit, token);
    }

    //==============================================================================
    // Emission. Audio thread.

    /** Draws a velocity level for a note of lengthCode steps at stepInBar and answers its parameter value. */
    int drawVelocity (int stepInBar, int lengthCode);

    /** Sends the step's drum hits on channel 10, thinned by "density" except for forcedMask, and records
        them in generatedNotes. laneVelocities: 11 entries (0 = defaultVelocity) or null. */
    void emitDrumHits (int hitMask, int forcedMask, int defaultVelocity, const Position& position,
                       juce::MidiBuffer& midiOut, const StepTiming& timing, double sampleRate,
                       const int* laneVelocities);

    /** Folds a note into the note range by octaves; -1 gives the middle of the range. */
    int foldIntoNoteRange (int note) const;

    /** Snaps a note to the current scale, staying inside the note range. */
    int quantiseToScaleInRange (int note) const;

    /** Picks the chord root degree for a lead note of degree (0..6) from the chord-root table. */
    int chooseChordRootDegree (int degree, int leadNote, const Model& model, int root, int mask) const;

    /** The chord stage: run by the generator once entry 0 of content holds a decoded lead note; adds the
        chord voices and fills the chord fields, releasing held voices when needed. */
    void buildChord (StepContent& content, const Model& model, juce::MidiBuffer& midiOut, const StepTiming& timing);

    /** Plays one step's content: drum content through emitDrumHits, melodic content on channel 1. */
    void emitStepContent (const StepContent& content, int outputVoice, int forcedLanes, const Position& position,
                          juce::MidiBuffer& midiOut, const StepTiming& timing, double sampleRate);

    /** Ends held voices now (note -1 = any; leadOnly = only lead voices) and closes their history records. */
    void releaseHeldVoices (juce::MidiBuffer& midiOut, const StepTiming& timing, int note, bool leadOnly);

    /** Ends the lead notes now (for a replayed step that breaks into a held note). */
    void cutLeadNotes (juce::MidiBuffer& midiOut, const StepTiming& timing);

    //==============================================================================
    // Keep-bars memory. Audio thread.

    /** Plays a stored step again in place of a generated one. */
    void replayStoredStep (const GeneratedStep& stored, const Model& model, bool useKit, int forcedLanes,
                           const Position& position, juce::MidiBuffer& midiOut, const StepTiming& timing,
                           double sampleRate);

    //==============================================================================
    // Scale tracking.

    /** Makes root and mask the current scale and writes them back to the parameters. Message thread. */
    void setScale (int root, int mask);

    /** Writes the current scale into "scaleroot", "scale" and "scalemode". Message thread. */
    void pushScaleToParameters();

    /** How well a scale fits the pitch-class weights. Audio thread. */
    double scoreScale (const double* weights, int root, int mask) const;

    /** Moves the notes of the stored keep-bars steps onto a new scale. Audio thread. */
    void remapStoredStepsToScale (int oldMask, int newMask, int degreeShift);

    /** Scores the scales against the pitch-class weights; answers true with newRoot and newMask when a
        clearly better scale than the current one was found. */
    bool detectScale (const double* weights, int currentRoot, int currentMask, int& newRoot, int& newMask) const;

    /** Records how notes already chosen must follow a scale change, for the next step to apply. Any thread. */
    void queueScaleChange (int oldRoot, int oldMask, int newRoot, int newMask);

    /** Tells the message thread that the scale changed, so it is written back to the parameters. */
    void notifyScaleChanged();

    /** Moves the notes already chosen onto the scale after a queued change or transposition. */
    void applyPendingScaleChange();

    /** Moves the melodic reference onto the root when the last two bars of output centre elsewhere. */
    void redetectRootFromOutput (std::int64_t step);

    /** Ends held chord voices whose end step has come (all of them when all is true). */
    void retireEndedHeldVoices (std::int64_t step, bool all);

    /** Feeds one incoming event to the scale learner; answers whether it was consumed as a learn note. */
    bool learnScaleFromNote (const juce::MidiMessage& message);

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

    // Scale learning, audio thread only: block processing and the learner read and write these.
    int learnAnchorNote = -1; ///< the note that started learning (Auto) or armed the root choice (Edit); -1 none
    int lastLearnMode = 0;    ///< the "learnmode" choice seen last; a change drops the anchor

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
    // The engine's components, in the order a step passes through them. Audio thread only, apart from the
    // playback-start reset; each keeps its state private behind the interface in its header.

    InputTracker input;        ///< the incoming performance: step inputs, held notes, pitch-class evidence
    BarSignature barSignature; ///< the input of this bar and the bar before, and the bar hash
    TokenHistories histories;  ///< the model's and the kit's token histories, the selected kit
    CandidateLookup candidates { cachedParameters }; ///< the trie walk and its working storage, sized once
    GrooveRandom groove;                             ///< the sampler and velocity streams and the step noise seeds
    KeepBarsMemory keepBars;   ///< the bars kept, their prediction, the record of the bar being played
    RecentSteps recentSteps;   ///< the tokens chosen for a pitched output over the last two bars
    MelodicVoice melodicVoice; ///< reference note, hold, chord root, held chord and voices, sounding notes

    // Tables filled by the constructor and read-only after.
    /** The order in which the steps of a bar thin out under "density", per voice (rows 0..2 bass, melody, fx;
        rows 3..13 the drum lanes). */
    int densityRanks[14][16] {};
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
    int barCounter = -1;        ///< the bar being played, -1 before the first bar line
    std::int64_t stepIndex = 0; ///< the absolute step being played, once stepActive
    bool stepActive = false;    ///< whether a step has begun since the playback start

    //==============================================================================
    // The steps of processStep, in the order it runs them. Audio thread.

    /** A swapped model starts its history afresh (only the very first step of a performance begins with the
        start token, since raw models were never trained with one) and empties the keep-bars memory. */
    void followModelSwap (const Model* model);

    /** Closes the step that just ended, if one is open: its input code goes into the bar signature and the
        token histories; without bar boundaries the kit phrase may restart where the input departs. */
    void closeEndedStep (const Model* model, bool barBoundary);

    /** A new groove asked for while playing waits for the bar line, and starts there. */
    void startGrooveAtBarLine (bool barStart);

    /** At the bar line the bar's signature becomes the bar before and the bar played is filed. */
    void turnBarOver (bool barStart, bool barBoundary);

    /** Takes a new "drumkit" choice over: its trie, an empty kit history and an empty keep-bars memory. */
    void followKitChoice();

    /** Starts the kit history again with the start token: when empty, and at bar lines with bar boundaries
        or after a new groove. */
    void restartKitHistory (bool barStart, bool barBoundary);

    /** Opens the step that starts at timing and publishes it; held voices whose end has come are released. */
    void openStep (const StepTiming& timing);

    /** At the bar line, in the "Auto" scale mode with melodic input, the scale may change to the one the
        pitch-class evidence fits better; then the evidence fades. */
    void detectScaleAtBarLine (const Model* model, bool barStart);

    /** At the bar line of a melodic output that will not replay a kept bar, the melody's root may move. */
    void followOutputRoot (const Model* model, const StepTiming& timing, bool barStart);

    //==============================================================================
    // The steps of generateStep. Audio thread; model is never null.

    /** The drum lanes "fourfloor" forces at stepInBar s: bd on every beat, sd on the backbeats. */
    int forcedDrumLanes (bool drumOutput, int s) const;

    /** With "keepbars" on, marks the step as answered and replays the kept step the input still agrees
        with; answers whether it did. */
    bool replayKeptStep (const Model* model, bool useKit, int forced, const Position& position,
                         juce::MidiBuffer& midiOut, const StepTiming& timing, double sampleRate);

    /** The step's candidates: the selected kit's, shaped by "lock", or the model's, with its styles. */
    CandidateSpan lookUpCandidates (const Model* model, int s, bool useKit);

    /** The note a pitched token stands for: its interval from ref, folded into the note range. */
    int noteOfToken (int ref, std::uint32_t token) const;

    /** Draws the step's token from stepCandidates: freely at "variation" 1, else by the step's noise seed,
        which it may first re-roll. Answers whether one was chosen, with the reference note ref that the
        token's note is read against. */
    bool chooseToken (const Model* model, CandidateSpan stepCandidates, const StepTiming& timing, int s, bool useKit,
                      int& ref, std::uint32_t& token);

    /** Turns the chosen token into the step's content (kit lanes, drum hits or a lead note with its chord)
        and records it in the bar's record and, for pitched output, in the recent steps. */
    void decodeToken (const Model* model, std::uint32_t token, int ref, bool useKit, const StepTiming& timing, int s,
                      juce::MidiBuffer& midiOut, StepContent& content);

    void bindCc (int controllerNumber, const char* parameterId, int mode);
    /** Control change 89: asks the next block for a new groove. Audio thread; one atomic exchange. */
    void regenerateAction();

    void processMidi (juce::MidiBuffer& midiMessages, int numSamples);
    void takeRequestsFromOtherThreads();
    void followLearnMode();
    void processPlayingBlock (juce::MidiBuffer& midiOut, int numSamples, const Position& position, double sampleRate);
    void processStoppedBlock (juce::MidiBuffer& midiOut);
    /** Sends, at sample 0, the note-offs prepareToPlay kept from the queue. Audio thread. */
    void sendNoteOffsOwed (juce::MidiBuffer& midiOut);
    void createParameterListeners();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OlvantoAudioProcessor)
    // Last member: cleared first on destruction, so work posted to the message thread sees no processor.
    JUCE_DECLARE_WEAK_REFERENCEABLE (OlvantoAudioProcessor)
};
