/*
 * Runs one plug-in instance from several threads at once and gathers what goes wrong. The
 * automation thread lasts for the whole run, while a new audio thread is started and joined for
 * each sample rate. Meanwhile the calling thread changes the model, saves or restores state and
 * runs the message loop. One seeded generator hands each thread a seed of its own. The output
 * check and most counters are read only after both threads have been joined.
 */
#include "tools/host/Stress.h"

#include "tools/host/PluginHost.h"
#include "tools/host/RenderPlayHead.h"
#include "tools/host/StressChecks.h"

#include <atomic>
#include <thread>

namespace olvanto::host
{
namespace
{
// Both the size announced to prepareToPlay and the longest block the audio thread draws, so no
// block exceeds what the plug-in was prepared for.
constexpr int maxBlockSize = 8192;
} // namespace

StressReport stressPlugin (juce::AudioPluginInstance& plugin, const StressOptions& options)
{
    StressReport report;
    StressOutputCheck check;
    juce::Random random (options.seed);
    RenderPlayHead playHead (48000.0, 120.0);
    plugin.setPlayHead (&playHead);

    // The plug-in's own parameters; a wrapper's bypass switch is the host's, and bypassed the input would
    // pass through to the output, which the checks here do not expect.
    juce::Array<juce::AudioProcessorParameter*> parameters;
    juce::AudioProcessorParameter* modelParameter = nullptr;
    for (auto* p : plugin.getParameters())
    {
        if (p->getName (64) == "Bypass")
            continue;
        parameters.add (p);
        if (p->getName (64) == "Model")
            modelParameter = p;
    }

    std::atomic<bool> automating { true };
    // Drawn before the thread starts, so that the thread never touches random, which the calling
    // thread goes on using.
    const auto automationSeed = random.nextInt64();
    std::thread automation (
        [&parameters, &automating, automationSeed]
        {
            juce::Random r (automationSeed);
            while (automating)
            {
                if (! parameters.isEmpty())
                    parameters[r.nextInt (parameters.size())]->setValue (r.nextFloat());
                std::this_thread::sleep_for (std::chrono::microseconds (300));
            }
        });

    const double sampleRates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
    // The default 1800 blocks give 300 per rate. The audio loop adds one stopped block to each, so
    // the report ends at 1806.
    const int blocksPerRate = juce::jmax (1, options.blocks / (int) std::size (sampleRates));
    // The buffer carries input and output in the same channels, so it needs the larger of the two
    // counts.
    const int channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());

    for (const double sampleRate : sampleRates)
    {
        // The previous pass joined its audio thread, so no block is being processed while the rate
        // changes.
        plugin.releaseResources();
        playHead.sampleRate = sampleRate;
        playHead.playing = false;
        plugin.setRateAndBufferSizeDetails (sampleRate, maxBlockSize);
        plugin.prepareToPlay (sampleRate, maxBlockSize);

        std::atomic<bool> done { false };
        const auto audioSeed = random.nextInt64();
        std::thread audio (
            [&, audioSeed]
            {
                juce::Random r (audioSeed);
                juce::AudioBuffer<float> buffer (channels, maxBlockSize);
                juce::MidiBuffer midi;
                midi.ensureSize (8192);
                for (int block = 0; block <= blocksPerRate; ++block)
                {
                    // The extra block at the end is always stopped, so each sample rate finishes
                    // with a check for hanging notes.
                    const bool last = block == blocksPerRate;
                    if (last)
                        playHead.playing = false;
                    else if (r.nextInt (5) == 0)
                        playHead.playing = ! playHead.playing;
                    if (r.nextInt (8) == 0)
                        playHead.bpm = 20.0 + r.nextDouble() * 280.0;
                    // Jumps to between 2.4 seconds before the start and 5.6 seconds after it: at
                    // 48000, from sample -115200 up to 268800.
                    if (r.nextInt (12) == 0)
                        playHead.timeInSamples = (juce::int64) ((r.nextDouble() - 0.3) * sampleRate * 8.0);

                    // One block in eight has only 1 to 7 samples, a length the even draw up to
                    // 8192 would hardly ever give.
                    const int numSamples = r.nextInt (8) == 0 ? 1 + r.nextInt (7) : 1 + r.nextInt (maxBlockSize);
                    midi.clear();
                    addRandomStressInput (r, midi, numSamples);
                    buffer.setSize (channels, numSamples, false, false, true);
                    buffer.clear();
                    plugin.processBlock (buffer, midi);
                    check.take (midi, numSamples);
                    ++report.blocks;

                    // Runs for each block played while stopped, so a halt of three blocks adds
                    // three to stops. The note-offs must come no later than the first such block.
                    if (! playHead.playing)
                    {
                        check.expectSilence ("after a stop");
                        ++report.stops;
                    }
                    if (playHead.playing)
                        playHead.timeInSamples += numSamples;
                    // Leaves the message thread time to change models and state between blocks.
                    std::this_thread::sleep_for (std::chrono::microseconds (50));
                }
                done = true;
            });

        juce::MemoryBlock state;
        while (! done)
        {
            // A restore needs something saved, so the first turn that is not a model change saves
            // the state.
            if (modelParameter != nullptr && random.nextInt (3) == 0)
            {
                modelParameter->setValueNotifyingHost (random.nextFloat());
                ++report.modelChanges;
            }
            else if (state.isEmpty() || random.nextBool())
            {
                plugin.getStateInformation (state);
            }
            else
            {
                plugin.setStateInformation (state.getData(), (int) state.getSize());
                ++report.stateRoundTrips;
            }
            runMessageLoopFor (3);
        }
        audio.join();
    }

    automating = false;
    automation.join();
    plugin.releaseResources();
    // The play head is a local of this function and the plug-in outlives it, so the pointer must
    // be cleared before returning.
    plugin.setPlayHead (nullptr);
    runMessageLoopFor (20);
    report.faults = check.faults;
    report.noteOns = check.noteOns;
    return report;
}
} // namespace olvanto::host
