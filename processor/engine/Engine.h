#pragma once

#include "processor/candidates/CandidateLookup.h"
#include "processor/candidates/GrooveRandom.h"
#include "processor/emission/MelodicVoice.h"
#include "processor/emission/MidiUtils.h"
#include "processor/engine/EngineLinks.h"
#include "processor/models/Model.h"
#include "processor/scales/PublishedScale.h"
#include "processor/steps/BarSignature.h"
#include "processor/steps/InputTracker.h"
#include "processor/steps/KeepBarsMemory.h"
#include "processor/timing/BlockTiming.h"
#include "processor/timing/StepTiming.h"
#include "processor/tokens/RecentSteps.h"
#include "processor/tokens/StepContent.h"
#include "processor/tokens/TokenHistories.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

/** The generation engine: the step driver, candidate lookup, sampling, emission, scale tracking, the keep-bars
    memory and the output queue of the vorn::MidiUtils base. It owns its components by value and reaches its
    owner only through the EngineLinks it is given (the cached parameters, the published scale, the shared
    atomics, the note histories and the kits), never the plug-in itself. Audio thread only, apart from
    construction and what says otherwise; the definitions live in one source file per concern below
    processor/.
*/
class Engine : private vorn::MidiUtils
{
public:
    using Position = vorn::MidiUtils::Position;

    explicit Engine (const EngineLinks& engineLinks);

    //==============================================================================
    // A performance. Audio thread only.

    /** Returns the engine to the start of a performance; run on the first playing block. */
    void resetForPlaybackStart();

    /** Plays one block of a running transport: at most one step, at the block's first step boundary, run after
        the events before its sample and before those at or after it; every event of blockInput goes, in order, to
        recordEvent (message, position in 16th steps), which the owner answers with recordInputNote or takes
        itself; last, the queue's due events go into midiOut. model is the block's model or null. */
    template <typename RecordEvent>
    void playBlock (const Model* model, const juce::MidiBuffer& blockInput, juce::MidiBuffer& midiOut, int numSamples,
                    const Position& position, double sampleRate, RecordEvent&& recordEvent);

    /** Records one incoming note of a playing block at its position in 16th steps: into the list of the step
        it belongs to and into inputNotes. model is the block's model or null. */
    void recordInputNote (const Model* model, const juce::MidiMessage& message, double position);

    /** Ends the performance on the first stopped block: a new groove asked for starts now, the queue's
        note-offs go into midiOut, open input notes and held voices close. */
    void finishPerformance (juce::MidiBuffer& midiOut);

    //==============================================================================
    // Grooves. Audio thread, apart from the construction of the owner.

    /** Draws a fresh groove seed and derives the random streams from it. */
    void startNewGroove();

    /** Asks for a new groove at the next bar line, so the bar in progress is not cut. */
    void startNewGrooveAtNextBar();

    /** Derives the step noise seeds and the sampler stream from grooveSeed. */
    void deriveRandomStreams();

    //==============================================================================
    // Scales.

    /** Follows "learnmode" and "scalemode" for one block: a change of the learn mode, or leaving the "Learn"
        scale mode, drops the learn anchor; while learning, every event of blockInput goes to the learner first.
        Audio thread, every block. */
    void followLearning (const juce::MidiBuffer& blockInput);

    /** Records how notes already chosen must follow a scale change, for the next step to apply. Any thread. */
    void queueScaleChange (int oldRoot, int oldMask, int newRoot, int newMask);

    /** Tells the message thread that the scale changed, so it is written back to the parameters. Any thread. */
    void notifyScaleChanged();

    //==============================================================================
    // The output queue: what the owner needs at a bypass and a prepare. The host never prepares during a block.
    using MidiUtils::clearQueue;
    using MidiUtils::flushNoteOffs;
    using MidiUtils::forEachQueuedNoteOff;

    //==============================================================================
    // Read-only snapshots. Audio thread, or while no block runs.

    /** The bar being played, counted from 0 at the performance's first bar line; -1 before it. */
    int getBarCounter() const { return barCounter; }

    /** The absolute step being played, and whether one is: none before the first step of a performance. */
    std::int64_t getStepIndex() const { return stepIndex; }
    bool isStepActive() const { return stepActive; }

    /** The events queued and not yet due. */
    using MidiUtils::getNumQueuedEvents;

private:
    /** The tests' view of the components and the step methods (tests/support/EngineInspector.h). */
    friend class EngineInspector;

    // The owner's, through the links; each one's thread rules are in EngineLinks.h.
    const EngineLinks links;
    const PublishedScale::RootView currentScaleRoot { links.publishedScale };
    const PublishedScale::MaskView currentScaleMask { links.publishedScale };

    /** Moves the bar counter on to the next bar; playBlock calls it at each bar line, before the step that
        starts there. */
    void countBarLine() { ++barCounter; }

    /** Closes the step that ended and plays the step that starts at timing (at most once per block). */
    void processStep (const Model* model, const Position& position, juce::MidiBuffer& midiOut, const StepTiming& timing,
                      double sampleRate);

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
    // Scale tracking. Audio thread unless said otherwise.

    /** How well a scale fits the pitch-class weights. Audio thread. */
    double scoreScale (const double* weights, int root, int mask) const;

    /** Scores the scales against the pitch-class weights; answers true with newRoot and newMask when a
        clearly better scale than the current one was found. */
    bool detectScale (const double* weights, int currentRoot, int currentMask, int& newRoot, int& newMask) const;

    /** Moves the melodic reference onto the root when the last two bars of output centre elsewhere. */
    void redetectRootFromOutput (std::int64_t step);

    /** Ends held chord voices whose end step has come (all of them when all is true). */
    void retireEndedHeldVoices (std::int64_t step, bool all);

    /** Feeds one incoming event to the scale learner; answers whether it was consumed as a learn note. */
    bool learnScaleFromNote (const juce::MidiMessage& message);

    //==============================================================================
    // The engine's components, in the order a step passes through them. Audio thread only, apart from the
    // playback-start reset; each keeps its state private behind the interface in its header.

    InputTracker input;         ///< the incoming performance: step inputs, held notes, pitch-class evidence
    BarSignature barSignature;  ///< the input of this bar and the bar before, and the bar hash
    TokenHistories histories;   ///< the model's and the kit's token histories, the selected kit
    CandidateLookup candidates; ///< the trie walk and its working storage, sized once
    GrooveRandom groove;        ///< the sampler and velocity streams and the step noise seeds
    KeepBarsMemory keepBars;    ///< the bars kept, their prediction, the record of the bar being played
    RecentSteps recentSteps;    ///< the tokens chosen for a pitched output over the last two bars
    MelodicVoice melodicVoice;  ///< reference note, hold, chord root, held chord and voices, sounding notes

    /** The order in which the steps of a bar thin out under "density", per voice (rows 0..2 bass, melody, fx;
        rows 3..13 the drum lanes). Filled by the constructor, read-only after. */
    int densityRanks[14][16] {};

    /** The note that started learning (Auto) or armed the root choice (Edit); -1 none. Audio thread. */
    int learnAnchorNote = -1;
    int lastLearnMode = 0; ///< the "learnmode" choice seen last; a change drops the learn anchor

    // The performance's position. Audio thread.
    int barCounter = -1;        ///< the bar being played, -1 before the first bar line
    std::int64_t stepIndex = 0; ///< the absolute step being played, once stepActive
    bool stepActive = false;    ///< whether a step has begun since the playback start

    // Scale changes carried over by the next step.
    /** Moves the notes already chosen onto the scale after a queued change or transposition. */
    void applyPendingScaleChange();

    /** Moves the notes of the stored keep-bars steps onto a new scale. Audio thread. */
    void remapStoredStepsToScale (int oldMask, int newMask, int degreeShift);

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

    JUCE_DECLARE_NON_COPYABLE (Engine)
};

template <typename RecordEvent>
void Engine::playBlock (const Model* model, const juce::MidiBuffer& blockInput, juce::MidiBuffer& midiOut,
                        int numSamples, const Position& position, double sampleRate, RecordEvent&& recordEvent)
{
    const auto timing = BlockTiming::forBlock (sampleRate, numSamples, position);

    bool stepPending = timing.hasBoundary();
    auto runStep = [&]
    {
        stepPending = false;
        if (timing.barLineOffset >= 0)
            countBarLine();
        processStep (model, position, midiOut, timing.step, sampleRate);
    };

    for (const auto metadata : blockInput)
    {
        if (stepPending && metadata.samplePosition >= timing.step.sampleOffset)
            runStep();
        recordEvent (metadata.getMessage(), timing.positionOf (metadata.samplePosition));
    }
    if (stepPending)
        runStep();

    emitDueEvents (numSamples, position, midiOut);
}
