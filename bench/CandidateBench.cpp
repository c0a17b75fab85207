// One step's candidate list and choice on a deep, wide model: the walk over 16 levels, the mix of the 17
// contexts of 63 entries each, the repeat shaping and a sampler, as the generator runs them once per step.
// The mix sorts up to 1071 entries, so it dominates; the figures are per step.
#include "processor/shell/OlvantoAudioProcessor.h"
#include "processor/candidates/GoldenRatio.h"
#include "processor/models/ModelLoader.h"
#include "processor/parameters/ParameterIds.h"
#include "processor/candidates/Sampling.h"
#include "tools/modelwriter/ModelWriter.h"
#include "tests/support/EngineInspector.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace
{
using namespace olvanto::modelwriter;

constexpr std::uint32_t depth = 16;
constexpr int stepInBar = 3;
constexpr std::int64_t step = 64 + stepInBar;

/** A chain of 16 context levels below the root, every node with 63 entries of its own tokens, plus the
    position distribution of the step: every lookup finds 17 full contexts. */
Node makeDeepWideTrie()
{
    Node root;
    auto* node = &root;
    for (std::uint32_t level = 1; level <= depth; ++level)
    {
        node = &node->child (level);
        for (std::uint32_t i = 0; i < 63; ++i)
            node->add ((level << 12) | 0x100 | i, 1.0f + static_cast<float> ((i * 37 + level) % 63));
    }
    auto& position = root.path ({ Model::firstPositionToken + stepInBar });
    for (std::uint32_t i = 0; i < 63; ++i)
        position.add (0x200 | i, 1.0f);
    return root;
}

/** The processor and the model, made once; histories and shaping inputs as a playing step has them. */
class CandidateSetup
{
public:
    static CandidateSetup& get()
    {
        static CandidateSetup setup;
        return setup;
    }

    OlvantoAudioProcessor processor;
    EngineInspector engine { processor.engine };
    std::unique_ptr<Model> model;
    DrumKit kit;

    void setContinuity (float value) { processor.setParameterPlainValue (ParameterIds::continuity, value); }

private:
    CandidateSetup()
    {
        const auto trie = makeDeepWideTrie();
        const auto modelBytes = writeVersion1 (trie);
        ModelInfo entry;
        entry.inputVoice = bassVoice;
        entry.outputVoice = melodyVoice;
        model = loadModelFromData (entry, juce::MemoryBlock (modelBytes.data(), modelBytes.size()));

        const auto kitBytes = writeKit (trie, 0);
        loadDrumKitFromData (juce::MemoryBlock (kitBytes.data(), kitBytes.size()), kit);
        engine.histories.selectKit (0, &kit);

        std::vector<std::uint32_t> history;
        for (std::uint32_t level = depth; level >= 1; --level)
            history.push_back (level);
        engine.histories.replaceModelHistory (history);
        engine.histories.replaceKitHistory (history);
        engine.barSignature.closeStep (stepInBar, true, 1, -1); // a bd at this step of the bar before
        engine.barSignature.turnBarOver (true);
        engine.recentSteps.record (step - 32, 0x30f, 62);
        processor.setParameterPlainValue (ParameterIds::lock, 1.0f);
        processor.setParameterPlainValue (ParameterIds::repeat, 0.5f);
        processor.setParameterPlainValue (ParameterIds::norest, 1.0f);
    }
};

void modelStep (benchmark::State& state, float continuity, bool gumbel)
{
    auto& setup = CandidateSetup::get();
    auto& engine = setup.engine;
    if (setup.model == nullptr)
    {
        state.SkipWithError ("the model did not load");
        return;
    }
    const auto& model = *setup.model;
    setup.setContinuity (continuity);

    auto accept = [&] (std::uint32_t token) { return engine.acceptCandidate (&model, false, token); };
    auto degreeOf = [] (std::uint32_t token) { return static_cast<int> (token & 0xff) - 12; };
    auto keyOf = [&] (std::uint32_t token) { return rewriteNoteToken (token, true, degreeOf, 0, 3); };
    std::uint64_t seed = vorn::goldenRatio64;
    std::uint32_t token = 0;

    for (auto _ : state)
    {
        auto list = engine.getModelCandidates (model, stepInBar, -1, -1);
        list = engine.applyRepeat (list, step, model, 60);
        const bool chosen = gumbel ? sampleGumbel (list, accept, 1.0, 0.9, seed++, keyOf, token)
                                   : sampleTopP (list, accept, 1.0, 0.9, engine.groove.sampler(), token);
        benchmark::DoNotOptimize (chosen);
        benchmark::DoNotOptimize (token);
    }
    state.SetItemsProcessed (state.iterations());
}

void kitStep (benchmark::State& state)
{
    auto& setup = CandidateSetup::get();
    auto& engine = setup.engine;
    if (engine.histories.kitTrie() == nullptr)
    {
        state.SkipWithError ("the kit did not load");
        return;
    }
    setup.setContinuity (0.9f);

    auto accept = [&] (std::uint32_t token) { return engine.acceptCandidate (nullptr, true, token); };
    auto keyOf = [] (std::uint32_t token) { return token; };
    std::uint64_t seed = 1;
    std::uint32_t token = 0;

    for (auto _ : state)
    {
        auto list = engine.getKitCandidates (stepInBar);
        list = engine.applyLock (list, stepInBar, bassVoice);
        benchmark::DoNotOptimize (sampleGumbel (list, accept, 1.0, 0.9, seed++, keyOf, token));
        benchmark::DoNotOptimize (token);
    }
    state.SetItemsProcessed (state.iterations());
}
} // namespace

BENCHMARK_CAPTURE (modelStep, mixedTopP, 0.9f, false)
    ->Name ("CandidateStep/mixed17/topP")
    ->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (modelStep, mixedGumbel, 0.9f, true)
    ->Name ("CandidateStep/mixed17/gumbel")
    ->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (modelStep, deepestGumbel, 1.0f, true)
    ->Name ("CandidateStep/deepestAlone/gumbel")
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (kitStep)->Name ("CandidateStep/kit/lockGumbel")->Unit (benchmark::kMicrosecond);
