/*
 * Drives an Engine directly, with no AudioProcessor around it. The constructor builds the
 * parameters and seeds the random streams, the model setters choose what is played, and playBlock
 * renders into one reused output buffer. The engine's links refer to this object's own members, so
 * changes made here need no second hand-over.
 */
#include "EngineHarness.h"

#include "processor/models/ModelCatalog.h"
#include "processor/models/ModelLoader.h"
#include "processor/parameters/ParameterLayout.h"

namespace olvanto::test
{
EngineHarness::EngineHarness (const std::vector<ModelInfo>& catalog)
    : parameters (makeParameters (catalog)), cachedParameters (CachedParameters::lookUp (parameters)),
      drumKits (drumKitTable.size())
{
    // As the processor seeds a new instance.
    juce::Random seedSource;
    seedSource.setSeedRandomly();
    grooveSeed.exchange (seedSource.nextInt64());
    engine.deriveRandomStreams();
}

EngineHarness::~EngineHarness()
{
    // An AsyncUpdater must not be destroyed while its update is still pending.
    messageThreadUpdate.cancelPendingUpdate();
}

void EngineHarness::setParameterPlainValue (const juce::String& parameterId, float plainValue)
{
    auto* parameter = getParameter (parameterId);
    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    // setValue takes a normalised value: on a linear 0 to 10 range with step 1, 3.4 snaps to 3 and
    // is stored as 0.3.
    parameter->setValue (range.convertTo0to1 (range.snapToLegalValue (plainValue)));
}

juce::RangedAudioParameter* EngineHarness::getParameter (const juce::String& parameterId) const
{
    for (const auto& parameter : parameters)
        if (parameter->getParameterID() == parameterId)
            return parameter.get();
    return nullptr;
}

void EngineHarness::useModel (std::unique_ptr<Model> model)
{
    // Destroys the previous model, so pointers to it end here.
    currentModel = std::move (model);
    ++modelGeneration;
}

bool EngineHarness::loadModel (const juce::File& file)
{
    const auto info = readModelInfo (file);
    // The :: is needed because the member function hides the free one. A failed load keeps the
    // current model and generation.
    auto model = info.has_value() ? ::loadModel (*info) : nullptr;
    if (model == nullptr)
        return false;
    useModel (std::move (model));
    return true;
}

const juce::MidiBuffer& EngineHarness::playBlock (const juce::MidiBuffer& input, int numSamples,
                                                  const Engine::Position& position, double sampleRate)
{
    // Also empties the last returned result, so that must not come back as input.
    output.clear();
    const Model* model = currentModel.get();
    engine.playBlock (model, input, output, numSamples, position, sampleRate,
                      [this, model] (const juce::MidiMessage& message, double stepPosition)
                      {
                          if (message.isNoteOnOrOff() && message.getNoteNumber() <= 127)
                              engine.recordInputNote (model, message, stepPosition);
                      });
    return output;
}

Engine::Position EngineHarness::playingAt (juce::int64 timeInSamples, double bpm)
{
    // No PPQ position is set.
    juce::AudioPlayHead::PositionInfo info;
    info.setIsPlaying (true);
    info.setBpm (bpm);
    info.setTimeInSamples (timeInSamples);
    return info;
}

void EngineHarness::setScale (int root, int mask)
{
    // Read before publishing, which replaces the old pair the queued change needs.
    const auto old = publishedScale.load();
    engine.queueScaleChange (old.root, old.mask, root, mask);
    publishedScale.publish (root, mask);
    engine.notifyScaleChanged();
}
} // namespace olvanto::test
