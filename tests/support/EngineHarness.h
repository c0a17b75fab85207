#pragma once

#include "processor/engine/Engine.h"
#include "processor/history/NoteHistory.h"
#include "processor/models/DrumKit.h"
#include "processor/models/Model.h"
#include "processor/models/ModelInfo.h"
#include "processor/parameters/CachedParameters.h"
#include "processor/scales/PublishedScale.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace olvanto::test
{
/** An Engine with everything its links need and no AudioProcessor: the fifty parameters made from the
    parameter table as the processor's layout makes them, their cached pointers, the published scale, the
    shared values, the note histories, the kits (one empty kit per "drumkit" choice) and an update that only
    counts. It starts as a processor without models does; what the processor's listeners or its message
    thread would do on top is not here. Names follow the processor's members, so a test reads the same on
    either. */
class EngineHarness
{
public:
    /** The "model" choices are the catalog's names ("No models" for none). */
    explicit EngineHarness (const std::vector<ModelInfo>& catalog = {});
    ~EngineHarness();

    /** Sets a parameter by ID to a plain value, snapped to its range; an unknown ID does nothing. */
    void setParameterPlainValue (const juce::String& parameterId, float plainValue);

    /** The parameter of that ID, null for an unknown one. */
    juce::RangedAudioParameter* getParameter (const juce::String& parameterId) const;

    /** Makes model the one played, as a model swap does (a new model generation); null plays without one. */
    void useModel (std::unique_ptr<Model> model);

    /** Loads the model file and makes it the one played; answers whether it loaded. */
    bool loadModel (const juce::File& file);

    /** Plays one block of a running transport through playBlock: the input's notes (7-bit note numbers) go to
        the engine's input, as the processor hands them. Answers the block's output, kept until the next block. */
    const juce::MidiBuffer& playBlock (const juce::MidiBuffer& input, int numSamples, const Engine::Position& position,
                                       double sampleRate = 48000.0);

    /** A running transport's position at a time in samples, as a host's play head gives it. */
    static Engine::Position playingAt (juce::int64 timeInSamples, double bpm = 120.0);

    /** A scale writer on the message thread: queues the change for the engine, publishes it and says so. */
    void setScale (int root, int mask);

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
    CachedParameters cachedParameters;

    PublishedScale publishedScale;
    const PublishedScale::RootView currentScaleRoot { publishedScale };
    const PublishedScale::MaskView currentScaleMask { publishedScale };
    std::atomic<int> modelGeneration { 0 };
    std::atomic<int> currentStep { -1 };
    std::atomic<std::int64_t> grooveSeed { 0 };
    std::atomic<int> pendingTranspose { 0 };
    std::atomic<std::int64_t> pendingScaleChange { -1 };
    std::atomic<bool> scaleChangedFlag { false };
    std::atomic<bool> learnFinished { false };
    NoteHistory generatedNotes;
    NoteHistory inputNotes;
    std::vector<DrumKit> drumKits;

    /** The model played, null for none. */
    std::unique_ptr<Model> currentModel;

    /** Counts the updates the engine asks the message thread for and does nothing else. */
    struct CountedUpdate : juce::AsyncUpdater
    {
        void handleAsyncUpdate() override { ++handled; }
        int handled = 0;
    };
    CountedUpdate messageThreadUpdate;

    Engine engine { EngineLinks { cachedParameters, publishedScale, modelGeneration, currentStep, grooveSeed,
                                  pendingTranspose, pendingScaleChange, scaleChangedFlag, learnFinished, generatedNotes,
                                  inputNotes, drumKits, messageThreadUpdate } };

private:
    juce::MidiBuffer output;

    JUCE_DECLARE_NON_COPYABLE (EngineHarness)
};
} // namespace olvanto::test
