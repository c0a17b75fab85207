// The processor under what hosts throw at it, all at once: odd block sizes, sample rates from 22050 to
// 192000, tempo changes, loops back in time and negative times, starts and stops every few blocks, every
// parameter automated from another thread, models swapped and state saved and restored on the message
// thread while the audio thread plays. The sanitizer builds run it too.
#include "processor/models/ModelCatalog.h"
#include "processor/shell/OlvantoAudioProcessor.h"
#include "tests/support/BlockDriver.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ModelFixtures.h"
#include "tools/host/StressChecks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace olvanto;

namespace
{
// Root children keyed by the step positions and by the start token, so that every step finds candidates.
modelwriter::Node stressTrie (bool drums)
{
    modelwriter::Node root;
    for (std::uint32_t step = 0; step < 16; ++step)
    {
        auto& position = root.child (Model::firstPositionToken + step);
        for (std::uint32_t k = 0; k < 6; ++k)
        {
            const std::uint32_t token = drums ? (0x100u | ((step * 7 + k * 13) & 0x3f))
                                              : (((k % 5) << 8) | ((step * 5 + k * 3) % 25));
            position.add (token, 1.0f / (float) (k + 1));
        }
    }
    root.path ({ Model::startToken }).add (drums ? 0x101u : 0x40Cu, 1.0f).add (0x0u, 0.5f);
    return root;
}
} // namespace

TEST (ProcessorStress, ConcurrentAutomationSwapsAndRestoresWhilePlayingOddBlocks)
{
    test::TemporaryFolder folder;
    OlvantoAudioProcessor processor;

    const std::pair<const char*, bool> models[] = { { "drums_drums.bin", true },
                                                    { "drums_bass.bin", false },
                                                    { "bass_melody.bin", false },
                                                    { "melody_fx.bin", false } };
    for (const auto& [name, drums] : models)
        folder.write (name, modelwriter::writeVersion1 (stressTrie (drums)));
    processor.modelList = scanModelFolder (folder.folder);
    ASSERT_EQ (processor.modelList.size(), std::size (models));
#ifdef OLVANTO_SHIPPED_MODELS_DIR
    // The shipped models and kits too, so that every engine path (kits, styles, deep contexts) is played.
    const juce::File shipped { OLVANTO_SHIPPED_MODELS_DIR };
    processor.loadDrumKits (shipped);
    for (const auto& entry : scanModelFolder (shipped))
        processor.modelList.push_back (entry);
#endif
    processor.selectModel (0);

    const double sampleRates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 88200.0 };
    juce::Random random (20261221);
    host::StressOutputCheck checker;

    std::atomic<bool> automating { true };
    std::thread automation (
        [&processor, &automating]
        {
            juce::Random r (7);
            auto& params = processor.getParameters();
            while (automating)
            {
                auto* p = params[r.nextInt (params.size())];
                p->setValueNotifyingHost (r.nextFloat());
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        });

    for (const double sampleRate : sampleRates)
    {
        constexpr int maxBlock = 8192;
        test::BlockDriver driver (processor, sampleRate, maxBlock);
        driver.doublePrecision = random.nextBool();

        std::atomic<bool> done { false };
        std::atomic<int> blocksPlayed { 0 };
        const auto audioSeed = random.nextInt64();
        std::thread audio (
            [&]
            {
                juce::Random r (audioSeed);
                juce::MidiBuffer input;
                bool playing = false;
                for (int block = 0; block < 1200; ++block)
                {
                    if (r.nextInt (5) == 0)
                    {
                        playing = ! playing;
                        driver.setPlaying (playing);
                    }
                    if (r.nextInt (8) == 0)
                        driver.playHead.bpm = 20.0 + r.nextDouble() * 280.0;
                    if (r.nextInt (12) == 0) // a loop back, sometimes before the timeline's start
                        driver.playHead.timeInSamples = (juce::int64) ((r.nextDouble() - 0.3) * sampleRate * 8.0);

                    const int numSamples = r.nextInt (8) == 0 ? 1 + r.nextInt (7) : 1 + r.nextInt (maxBlock);
                    input.clear();
                    host::addRandomStressInput (r, input, numSamples);
                    for (const auto& e : driver.process (numSamples, test::eventsOf (input)))
                        checker.take (e.sample, e.message, numSamples);
                    if (! playing)
                        checker.expectSilence ("after a stop");
                    ++blocksPlayed;
                }
                driver.setPlaying (false);
                for (const auto& e : driver.process (64))
                    checker.take (e.sample, e.message, 64);
                checker.expectSilence ("at the end of a run");
                done = true;
            });

        juce::MemoryBlock state;
        while (! done)
        {
            processor.selectModel (random.nextInt ((int) processor.modelList.size()));
            if (random.nextBool())
                processor.getStateInformation (state);
            else
                processor.setStateInformation (state.getData(), (int) state.getSize());
            pumpMessages();
            // A swap or a restore every fifty blocks, however fast either thread runs, so that the engine
            // gets to play between them.
            const int next = blocksPlayed + 50;
            while (! done && blocksPlayed < next)
                std::this_thread::yield();
        }
        audio.join();
    }

    automating = false;
    automation.join();
    pumpMessages();

    for (const auto& f : checker.faults)
        ADD_FAILURE() << f;
    EXPECT_GT (checker.noteOns, 20) << "the engine played through it all";
}
