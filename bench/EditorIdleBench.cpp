// What an open editor costs the message thread when the user is doing nothing: the real processor with the
// shipped models (laid beside this program), its editor on a headless web view with its timers running, and
// an audio thread that plays 512-sample blocks at 48 kHz in real time, the transport stopped or running with
// a kick on every quarter as input. Each iteration lets the message thread work for one second; the counter
// msgThreadMsPerSecond is the thread's own CPU time spent handling messages in that second.
#include "editor/OlvantoAudioProcessorEditor.h"
#include "platform/webview/WebBrowserComponent.h"
#include "processor/shell/OlvantoAudioProcessor.h"
#include "tests/support/TestPlayHead.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <thread>

namespace juce
{
// The Linux message loop's own step; the plug-in build forbids modal loops.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

double threadCpuSeconds()
{
    timespec now {};
    ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + static_cast<double> (now.tv_nsec) * 1e-9;
}

/** The processor, its editor and an audio thread playing it in real time; HOME in a scratch folder. */
struct Session
{
    explicit Session (bool playing)
    {
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        playHead.playing = playing;
        processor.setPlayHead (&playHead);
        processor.prepareToPlay (sampleRate, blockSize);
        {
            const vorn::webview::WebBrowserComponent::ScopedHeadless seam;
            editor = std::make_unique<OlvantoAudioProcessorEditor> (processor);
        }
        audio = std::thread ([this] { play(); });
    }

    ~Session()
    {
        running = false;
        audio.join();
        editor.reset();
        processor.releaseResources();
        home.deleteRecursively();
    }

    void play()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto samplesPerQuarter = static_cast<juce::int64> (sampleRate / 2.0);
        const auto blockTime = std::chrono::microseconds (static_cast<long> (1e6 * blockSize / sampleRate));
        auto next = std::chrono::steady_clock::now();
        while (running)
        {
            buffer.clear();
            midi.clear();
            if (playHead.playing)
            {
                // Every quarter note that starts in this block, a kick (channel 10), released half a quarter on.
                for (auto t = *playHead.timeInSamples; t < *playHead.timeInSamples + blockSize; ++t)
                {
                    if (t % samplesPerQuarter == 0)
                        midi.addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100),
                                       static_cast<int> (t - *playHead.timeInSamples));
                    if (t % samplesPerQuarter == samplesPerQuarter / 2)
                        midi.addEvent (juce::MidiMessage::noteOff (10, 36),
                                       static_cast<int> (t - *playHead.timeInSamples));
                }
            }
            processor.processBlock (buffer, midi);
            if (playHead.playing)
                *playHead.timeInSamples += blockSize;
            next += blockTime;
            std::this_thread::sleep_until (next);
        }
    }

    juce::File home = juce::File::createTempFile ("olvanto-bench-home");
    olvanto::test::TestPlayHead playHead; ///< moved by the audio thread below, read and written there only
    OlvantoAudioProcessor processor;
    std::unique_ptr<OlvantoAudioProcessorEditor> editor;
    std::atomic<bool> running { true };
    std::thread audio;
};

/** Handles messages for one second; answers the CPU seconds the handling took on this thread. */
double workOneSecond()
{
    double busy = 0.0;
    const auto end = juce::Time::getMillisecondCounter() + 1000u;
    while (juce::Time::getMillisecondCounter() < end)
    {
        const auto before = threadCpuSeconds();
        if (juce::dispatchNextMessageOnSystemQueue (true))
            busy += threadCpuSeconds() - before;
        else
            juce::Thread::sleep (1);
    }
    return busy;
}

void BM_EditorIdle (benchmark::State& state)
{
    Session session (state.range (0) != 0);
    workOneSecond(); // the page settles and the first windows are sent
    double busy = 0.0;
    for (auto _ : state)
        busy += workOneSecond();
    state.counters["msgThreadMsPerSecond"] = 1000.0 * busy / static_cast<double> (state.iterations());
    state.counters["generatedNoteChanges"] = static_cast<double> (session.processor.generatedNotes.version.load());
}
BENCHMARK (BM_EditorIdle)->ArgName ("playing")->Arg (0)->Arg (1)->Iterations (5)->Unit (benchmark::kMillisecond);
} // namespace
