/*
 * Forwards calls to one engine and exposes its parts, adding no logic, checks or copies of state
 * of its own. The constructor binds references to the engine's members, so a test sets state
 * through those fields, runs a step method, and reads the result from the same fields or from the
 * MIDI buffer it passed in. The forwarding methods act on that same engine, so both routes see
 * each other's changes at once. The engine must outlive the inspector. Access to private members
 * depends on the engine granting it to this class by name, so renaming the class or moving it into
 * a namespace breaks the build.
 */
#pragma once

#include "processor/engine/Engine.h"

#include <cstdint>

/** The tests' way into an Engine: its components by reference and its step methods, which the engine keeps
    private. A test holds one beside the engine it drives (`EngineInspector engine { processor.engine };`), so
    arranging a state and reading it back never needs a public call made only for tests. */
class EngineInspector
{
public:
    using Position = Engine::Position;

    // The initialisers read the parameter e, not the member engine: members are bound in
    // declaration order and engine is declared last, so it is not yet bound while the others are.
    explicit EngineInspector (Engine& e)
        : input (e.input), barSignature (e.barSignature), histories (e.histories), candidates (e.candidates),
          groove (e.groove), keepBars (e.keepBars), recentSteps (e.recentSteps), melodicVoice (e.melodicVoice),
          densityRanks (e.densityRanks), learnAnchorNote (e.learnAnchorNote), lastLearnMode (e.lastLearnMode),
          engine (e)
    {
    }

    InputTracker& input;
    BarSignature& barSignature;
    TokenHistories& histories;
    CandidateLookup& candidates;
    GrooveRandom& groove;
    KeepBarsMemory& keepBars;
    RecentSteps& recentSteps;
    MelodicVoice& melodicVoice;
    // A reference to the whole array, so both bounds stay in the type: the first index runs 0 to
    // 13, the second 0 to 15, and changing either size in the engine stops this line compiling
    // until it is changed too.
    int (&densityRanks)[14][16];
    // A live reference: assigning here changes the engine. Reading it into a plain int or auto
    // takes a copy that no longer follows the engine.
    int& learnAnchorNote;
    int& lastLearnMode;

    //==============================================================================
    // The performance and its position.
    void resetForPlaybackStart() { engine.resetForPlaybackStart(); }
    void countBarLine() { engine.countBarLine(); }
    // The compiler does not enforce const on the engine here, because a const method may still
    // call non-const ones through a reference member. Keep these qualifiers in step with the
    // engine's by hand.
    int getBarCounter() const { return engine.getBarCounter(); }
    std::int64_t getStepIndex() const { return engine.getStepIndex(); }
    bool isStepActive() const { return engine.isStepActive(); }
    void startNewGroove() { engine.startNewGroove(); }
    void deriveRandomStreams() { engine.deriveRandomStreams(); }

    // Nothing here clears midiOut, so a test that reuses a buffer should clear it between steps if
    // it wants one step's events alone.
    void processStep (const Model* model, const Position& position, juce::MidiBuffer& midiOut, const StepTiming& timing,
                      double sampleRate)
    {
        engine.processStep (model, position, midiOut, timing, sampleRate);
    }
    // Same parameters in the same order as processStep, so one setup can drive either; this call
    // enters the engine below processStep, and none of that method's own work runs around it.
    void generateStep (const Model* model, const Position& position, juce::MidiBuffer& midiOut,
                       const StepTiming& timing, double sampleRate)
    {
        engine.generateStep (model, position, midiOut, timing, sampleRate);
    }
    int drumClassForNote (int note) const { return engine.drumClassForNote (note); }
    int drumClassBit (int note, int velocity) const { return engine.drumClassBit (note, velocity); }
    int encodeStepInput (int stepInBar, bool drumInput) { return engine.encodeStepInput (stepInBar, drumInput); }
    bool barGateIsOpen() const { return engine.barGateIsOpen(); }

    //==============================================================================
    // Candidates.
    CandidateSpan getModelCandidates (const Model& model, int stepInBar, int firstStyle, int secondStyle)
    {
        // The model is a reference here but a pointer in the step methods, so a test of the case
        // without a model cannot go through this call.
        return engine.getModelCandidates (model, stepInBar, firstStyle, secondStyle);
    }
    CandidateSpan getKitCandidates (int stepInBar) { return engine.getKitCandidates (stepInBar); }
    // Takes a span and returns one, so a result of getModelCandidates or getKitCandidates can be
    // passed straight in, and the result on to applyRepeat.
    CandidateSpan applyLock (CandidateSpan list, int stepInBar, int inputVoice)
    {
        return engine.applyLock (list, stepInBar, inputVoice);
    }
    CandidateSpan applyRepeat (CandidateSpan list, std::int64_t step, const Model& model, int referenceNote)
    {
        return engine.applyRepeat (list, step, model, referenceNote);
    }
    bool acceptCandidate (const Model* model, bool fromKit, std::uint32_t token) const
    {
        return engine.acceptCandidate (model, fromKit, token);
    }

    //==============================================================================
    // Emission.
    int drawVelocity (int stepInBar, int lengthCode) { return engine.drawVelocity (stepInBar, lengthCode); }
    // laneVelocities is a bare pointer forwarded unchanged; its type carries no length, so the
    // caller must supply as many values as the engine reads.
    void emitDrumHits (int hitMask, int forcedMask, int defaultVelocity, const Position& position,
                       juce::MidiBuffer& midiOut, const StepTiming& timing, double sampleRate,
                       const int* laneVelocities)
    {
        engine.emitDrumHits (hitMask, forcedMask, defaultVelocity, position, midiOut, timing, sampleRate,
                             laneVelocities);
    }
    int foldIntoNoteRange (int note) const { return engine.foldIntoNoteRange (note); }
    int quantiseToScaleInRange (int note) const { return engine.quantiseToScaleInRange (note); }
    int chooseChordRootDegree (int degree, int leadNote, const Model& model, int root, int mask) const
    {
        return engine.chooseChordRootDegree (degree, leadNote, model, root, mask);
    }
    void buildChord (StepContent& content, const Model& model, juce::MidiBuffer& midiOut, const StepTiming& timing)
    {
        engine.buildChord (content, model, midiOut, timing);
    }
    void emitStepContent (const StepContent& content, int outputVoice, int forcedLanes, const Position& position,
                          juce::MidiBuffer& midiOut, const StepTiming& timing, double sampleRate)
    {
        engine.emitStepContent (content, outputVoice, forcedLanes, position, midiOut, timing, sampleRate);
    }
    void releaseHeldVoices (juce::MidiBuffer& midiOut, const StepTiming& timing, int note, bool leadOnly)
    {
        engine.releaseHeldVoices (midiOut, timing, note, leadOnly);
    }
    void cutLeadNotes (juce::MidiBuffer& midiOut, const StepTiming& timing) { engine.cutLeadNotes (midiOut, timing); }
    // A model is required even when useKit is true, since it is taken by reference.
    void replayStoredStep (const GeneratedStep& stored, const Model& model, bool useKit, int forcedLanes,
                           const Position& position, juce::MidiBuffer& midiOut, const StepTiming& timing,
                           double sampleRate)
    {
        engine.replayStoredStep (stored, model, useKit, forcedLanes, position, midiOut, timing, sampleRate);
    }

    //==============================================================================
    // Scale tracking.
    double scoreScale (const double* weights, int root, int mask) const
    {
        return engine.scoreScale (weights, root, mask);
    }
    // The answer comes back twice: as the bool and through newRoot and newMask. The current values
    // are copied on the way in, so a test may pass the same two variables for current and new.
    bool detectScale (const double* weights, int currentRoot, int currentMask, int& newRoot, int& newMask) const
    {
        return engine.detectScale (weights, currentRoot, currentMask, newRoot, newMask);
    }
    // Four ints in a row: a swapped root and mask compiles silently, so keep the order old root,
    // old mask, new root, new mask.
    void queueScaleChange (int oldRoot, int oldMask, int newRoot, int newMask)
    {
        engine.queueScaleChange (oldRoot, oldMask, newRoot, newMask);
    }
    void notifyScaleChanged() { engine.notifyScaleChanged(); }
    void redetectRootFromOutput (std::int64_t step) { engine.redetectRootFromOutput (step); }
    void retireEndedHeldVoices (std::int64_t step, bool all) { engine.retireEndedHeldVoices (step, all); }
    bool learnScaleFromNote (const juce::MidiMessage& message) { return engine.learnScaleFromNote (message); }

    //==============================================================================
    // The output queue.
    vorn::MidiUtils& queue() { return engine; }
    void scheduleNote (int channel, int note, int velocity, const Position& position, juce::MidiBuffer& midiOut,
                       int sampleOffset, int unitsPerBar, int lengthInUnits, double sampleRate, double delayInUnits)
    {
        engine.scheduleNote (channel, note, velocity, position, midiOut, sampleOffset, unitsPerBar, lengthInUnits,
                             sampleRate, delayInUnits);
    }
    void queueEvent (const juce::MidiMessage& message, double sampleTime) { engine.queueEvent (message, sampleTime); }
    void emitDueEvents (int numSamples, const Position& position, juce::MidiBuffer& midiOut)
    {
        engine.emitDueEvents (numSamples, position, midiOut);
    }
    void flushNoteOffs (juce::MidiBuffer& midiOut) { engine.flushNoteOffs (midiOut); }
    // Takes no buffer, so unlike flushNoteOffs it hands a test no MIDI output to check.
    void clearQueue() { engine.clearQueue(); }
    int getNumQueuedEvents() const { return engine.getNumQueuedEvents(); }
    // Returned by reference: copy the sequence first to compare the queue before and after a step.
    const juce::MidiMessageSequence& getQueuedEvents() const { return engine.getQueuedEvents(); }

private:
    // Not owned. Being a reference, it also rules out assigning one inspector to another, while a
    // copy-constructed one drives the same engine.
    Engine& engine;
};
