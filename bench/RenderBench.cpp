// Rendering through each built plug-in as `olvanto-host render` does: 64 bars at 120 BPM and 48 kHz in
// 128-sample blocks (22500 blocks), with a kick on every quarter as input and a small drum model beside a
// copy of the plug-in. A real-time host has 2.67 ms for each such block; a render should take a small
// fraction of the 128 s it plays.
#include "processor/tokens/StepTokens.h"
#include "tests/support/CopiedDeliverable.h"
#include "tests/support/Deliverables.h"
#include "tools/host/HostedParameters.h"
#include "tools/host/PluginHost.h"
#include "tools/host/Render.h"
#include "tools/modelwriter/ModelWriter.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace olvanto::modelwriter;

constexpr int bars = 64;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;
constexpr double bpm = 120.0;

juce::MidiMessageSequence quarterKicks()
{
    juce::MidiMessageSequence input;
    const double samplesPerQuarter = sampleRate * 60.0 / bpm;
    for (int quarter = 0; quarter < bars * 4; ++quarter)
    {
        input.addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100), quarter * samplesPerQuarter);
        input.addEvent (juce::MidiMessage::noteOff (10, 36), (quarter + 0.5) * samplesPerQuarter);
    }
    return input;
}

void renderSixtyFourBars (benchmark::State& state, const olvanto::test::Deliverable& deliverable)
{
    olvanto::test::CopiedDeliverable copy { juce::File (deliverable.path) };
    const auto models = copy.modelsFolder();
    models.createDirectory();
    // Drum-model tokens: a hit code in bits 8-11 and the lanes bd, sd, ch below it; a list at every step.
    Node trie;
    for (int step = 0; step < 16; ++step)
        trie.path ({ vorn::tokens::positionToken (step) })
            .add (0x101, 0.4f)
            .add (0x104, 0.3f)
            .add (0x106, 0.2f)
            .add (0x000, 0.1f);
    writeFile (models.getChildFile ("drums_drums.bin").getFullPathName().toStdString(), writeVersion1 (trie));

    juce::String error;
    auto plugin = olvanto::host::loadPlugin (copy.plugin, sampleRate, blockSize, error);
    const auto model = juce::String::fromUTF8 ("Drums \xe2\x86\x92 Drums");
    if (plugin == nullptr || ! olvanto::host::selectModelByName (*plugin, model, error))
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }
    olvanto::host::deliverPendingMessages();

    const auto input = quarterKicks();
    const olvanto::host::RenderTiming timing { sampleRate, blockSize, bpm, bars };
    int notes = 0;
    for (auto _ : state)
    {
        const auto output = olvanto::host::renderBlocks (*plugin, input, timing);
        notes = output.getNumEvents();
        benchmark::DoNotOptimize (notes);
    }
    state.counters["output events"] = notes;
    state.SetItemsProcessed (state.iterations() * (juce::int64) (bars * 4 * sampleRate * 60.0 / bpm / blockSize));
    plugin->releaseResources();
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    for (const auto& deliverable : olvanto::test::deliverables)
        benchmark::RegisterBenchmark ((std::string ("Render64Bars/") + deliverable.format).c_str(),
                                      [deliverable] (benchmark::State& state)
                                      { renderSixtyFourBars (state, deliverable); })
            ->Unit (benchmark::kMillisecond);

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
