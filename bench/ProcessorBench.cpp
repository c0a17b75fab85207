// What the real processor costs on the audio thread, against the budget of a 64-sample block at 48 kHz
// (1333 µs): a playing block without a step boundary, a block in which a step is generated (drums, and a
// melody at ten voices), each on a small model and on a large deep one, and 64 instances playing side by
// side as in one host session. Each case reports "budget_%", its cost as a share of the block's budget.
//
// The models are written at start by the project's model writer from the context history that the
// benchmark's own drum input produces, so the lookups walk real paths: the large model (about 30 MB) holds
// every context of that input up to 16 tokens deep, each node with a full 63-entry distribution, among
// thousands of other deep paths that make the sibling lists long.
#include "processor/shell/OlvantoAudioProcessor.h"
#include "processor/parameters/ParameterIds.h"
#include "processor/scales/Scales.h"
#include "tests/support/TestPlayHead.h"
#include "tools/modelwriter/ModelWriter.h"
#include "tests/support/EngineInspector.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace
{
using namespace olvanto::modelwriter;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;
constexpr double blockBudgetSeconds = blockSize / sampleRate;
constexpr int samplesPerStep = 6000; // a 16th at 120 BPM and 48 kHz

/** A two-bar drum groove: kick, snare and hats, with a fill in the second bar. */
void addGrooveInput (juce::MidiBuffer& midi, juce::int64 blockStart, int numSamples)
{
    const auto firstStep = (blockStart + samplesPerStep - 1) / samplesPerStep;
    for (auto step = firstStep; step * samplesPerStep < blockStart + numSamples; ++step)
    {
        const int offset = (int) (step * samplesPerStep - blockStart);
        const int s = (int) (step % 32);
        if (s % 8 == 0 || s == 27)
            midi.addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 110), offset);
        if (s % 8 == 4 || s == 30)
            midi.addEvent (juce::MidiMessage::noteOn (10, 38, (juce::uint8) 100), offset);
        if (s % 2 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (10, 42, (juce::uint8) (70 + s)), offset);
    }
}

/** One processor playing the groove from its own play head, block after block. */
struct Instance
{
    explicit Instance (const juce::File& model, bool melodic)
    {
        ModelInfo info;
        info.file = model.getFullPathName();
        info.inputVoice = drumsVoice;
        info.outputVoice = melodic ? melodyVoice : drumsVoice;
        processor.modelList = { info };
        processor.selectModel (0);
        if (melodic)
        {
            processor.setParameterPlainValue (ParameterIds::maxpoly, 10.0f);
            processor.setParameterPlainValue (ParameterIds::chordhold, 1.0f);
            processor.setParameterPlainValue ("scale", (float) findScaleIndex (0, 2741)); // C major
        }
        playHead.playing = true;
        processor.setPlayHead (&playHead);
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        midi.ensureSize (4096);
    }

    ~Instance() { processor.releaseResources(); }

    void runBlock()
    {
        midi.clear();
        addGrooveInput (midi, *playHead.timeInSamples, blockSize);
        processor.processBlock (audio, midi);
        *playHead.timeInSamples += blockSize;
    }

    /** Plays on up to the block holding the next step boundary, which the caller then runs. */
    void runToNextStep()
    {
        while ((*playHead.timeInSamples + blockSize - 1) / samplesPerStep
               == (*playHead.timeInSamples - 1) / samplesPerStep)
            runBlock();
    }

    OlvantoAudioProcessor processor;
    EngineInspector engine { processor.engine };
    olvanto::test::TestPlayHead playHead;
    juce::AudioBuffer<float> audio { 0, blockSize };
    juce::MidiBuffer midi;
};

/** Output tokens: drum hits (duration code 1) or pitched notes within an octave of the reference. */
std::uint32_t outputToken (bool melodic, std::uint32_t k)
{
    return melodic ? (((1 + k % 4) << 8) | ((k * 7) % 25)) : (0x100u | ((k * 37 + 1) & 0x3f));
}

void fillDistribution (Node& node, bool melodic, std::uint64_t& seed, int entries)
{
    node.entries.clear();
    for (int k = 0; k < entries; ++k)
    {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        node.add (outputToken (melodic, (std::uint32_t) k), 0.05f + (float) (seed >> 40) / (float) (1 << 24));
    }
}

/** The context history the groove leaves in a processor, newest last. */
std::vector<std::uint32_t> grooveHistory (const juce::File& folder)
{
    Node root;
    for (std::uint32_t s = 0; s < 16; ++s)
        root.child (Model::firstPositionToken + s).add (0x101, 1.0f);
    auto probe = folder.getChildFile ("probe.bin");
    writeFile (probe.getFullPathName().toStdString(), writeVersion1 (root));

    Instance instance (probe, false);
    for (int block = 0; block < 40 * samplesPerStep / blockSize; ++block)
        instance.runBlock();
    return instance.engine.histories.modelHistory();
}

/** Every context of the history up to maxDepth tokens, plus extraPaths random paths of that depth. */
Node contextTrie (const std::vector<std::uint32_t>& history, int maxDepth, int entries, int extraPaths, bool melodic)
{
    std::uint64_t seed = 12345;
    Node root;
    fillDistribution (root, melodic, seed, entries);
    for (std::uint32_t s = 0; s < 16; ++s)
        fillDistribution (root.child (Model::firstPositionToken + s), melodic, seed, entries);

    const int n = (int) history.size();
    for (int end = 1; end <= n; ++end)
    {
        Node* node = &root;
        for (int d = 1; d <= maxDepth && end - d >= 0; ++d)
        {
            node = &node->child (history[(size_t) (end - d)]);
            if (node->entries.empty())
                fillDistribution (*node, melodic, seed, entries);
        }
    }

    for (int p = 0; p < extraPaths; ++p)
    {
        Node* node = &root;
        for (int d = 1; d <= maxDepth; ++d)
        {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            node = &node->child ((std::uint32_t) (seed >> 56)); // any context token 0..255
            if (node->entries.empty())
                fillDistribution (*node, melodic, seed, entries);
        }
    }
    return root;
}

class BenchModels
{
public:
    static const BenchModels& get()
    {
        static const BenchModels models;
        return models;
    }

    juce::File file (bool large, bool melodic) const { return files.at ({ large, melodic }); }

private:
    BenchModels()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("olvanto_bench_" + juce::Uuid().toString()))
    {
        folder.createDirectory();
        const auto history = grooveHistory (folder);
        for (const bool melodic : { false, true })
        {
            files[{ false, melodic }] = write (melodic ? "small_melody.bin" : "small_drums.bin",
                                               contextTrie (history, 4, 8, 0, melodic));
            files[{ true, melodic }] = write (melodic ? "large_melody.bin" : "large_drums.bin",
                                              contextTrie (history, 16, 63, 4000, melodic));
        }
    }

    ~BenchModels() { folder.deleteRecursively(); }

    juce::File write (const char* name, const Node& trie) const
    {
        auto f = folder.getChildFile (name);
        writeFile (f.getFullPathName().toStdString(), writeVersion1 (trie));
        std::fprintf (stderr, "%s: %.1f MB\n", name, (double) f.getSize() / (1024.0 * 1024.0));
        return f;
    }

    const juce::File folder;
    std::map<std::pair<bool, bool>, juce::File> files;
};

void reportBudgetShare (benchmark::State& state, double seconds, double blocksPerIteration = 1.0)
{
    const auto iterations = (double) std::max<benchmark::IterationCount> (1, state.iterations());
    state.counters["budget_%"] = 100.0 * seconds / (iterations * blocksPerIteration * blockBudgetSeconds);
}

/** Times measured() at every iteration, after an untimed before(), and reports the share of the budget. */
template <typename Before, typename Measured>
void timeEachIteration (benchmark::State& state, Before&& before, Measured&& measured)
{
    double seconds = 0.0;
    for (auto _ : state)
    {
        before();
        const auto start = std::chrono::steady_clock::now();
        measured();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime (elapsed.count());
        seconds += elapsed.count();
    }
    reportBudgetShare (state, seconds);
}

/** A playing block that holds no step boundary. */
void idleBlock (benchmark::State& state)
{
    Instance instance (BenchModels::get().file (state.range (0) != 0, false), false);
    instance.runToNextStep();
    instance.runBlock();
    timeEachIteration (
        state,
        [&]
        {
            if ((*instance.playHead.timeInSamples + blockSize - 1) / samplesPerStep
                != (*instance.playHead.timeInSamples - 1) / samplesPerStep)
                *instance.playHead.timeInSamples -= samplesPerStep / 2; // stay clear of boundaries: a short loop back
        },
        [&] { instance.runBlock(); });
}

/** The block in which a step is generated; the blocks between steps run untimed. */
void stepBlock (benchmark::State& state)
{
    const bool melodic = state.range (1) != 0;
    Instance instance (BenchModels::get().file (state.range (0) != 0, melodic), melodic);
    timeEachIteration (
        state, [&] { instance.runToNextStep(); }, [&] { instance.runBlock(); });
}

/** The step block after the rest of a host's work has pushed the model out of the caches, as it may between
    two steps (a 16th at 120 BPM lasts 125 ms): the walk and the mix then wait on memory. */
void coldStepBlock (benchmark::State& state)
{
    const bool melodic = state.range (1) != 0;
    Instance instance (BenchModels::get().file (state.range (0) != 0, melodic), melodic);
    static std::vector<char> evictor (64 << 20);
    char fill = 0;
    timeEachIteration (
        state,
        [&]
        {
            instance.runToNextStep();
            std::fill (evictor.begin(), evictor.end(), ++fill);
            benchmark::ClobberMemory();
        },
        [&] { instance.runBlock(); });
}

/** 64 instances (drums and melodies, small and large models) each running one block, as one session. */
void sessionOf64 (benchmark::State& state)
{
    std::vector<std::unique_ptr<Instance>> instances;
    for (int i = 0; i < 64; ++i)
    {
        const bool melodic = i % 2 == 1;
        instances.push_back (std::make_unique<Instance> (BenchModels::get().file (i % 4 >= 2, melodic), melodic));
        *instances.back()->playHead.timeInSamples = (juce::int64) i * 977; // steps fall in different blocks
    }
    timeEachIteration (
        state, [] {},
        [&]
        {
            for (auto& instance : instances)
                instance->runBlock();
        });
}
} // namespace

BENCHMARK (idleBlock)->ArgName ("large")->Arg (0)->Arg (1)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (stepBlock)
    ->ArgNames ({ "large", "melodic10" })
    ->Args ({ 0, 0 })
    ->Args ({ 1, 0 })
    ->Args ({ 0, 1 })
    ->Args ({ 1, 1 })
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);
// Each cold block first overwrites 64 MB, so the count is kept low.
BENCHMARK (coldStepBlock)
    ->ArgNames ({ "large", "melodic10" })
    ->Args ({ 0, 0 })
    ->Args ({ 1, 0 })
    ->Args ({ 0, 1 })
    ->Args ({ 1, 1 })
    ->Iterations (200)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (sessionOf64)->UseManualTime()->Unit (benchmark::kMicrosecond);
