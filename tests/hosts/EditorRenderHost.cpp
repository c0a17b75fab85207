// The native side of the editor page's end-to-end browser tests (tests/web/olvanto-editor.test.mjs): the
// real processor, with the shipped models that the build lays beside this program, and its real editor,
// whose web view is built headless and served on loopback for a browser that the test starts. A render
// thread plays the processor in real time, 48 kHz in blocks of 480 samples, with a drum groove on its
// input while the transport runs.
//
// Prints "root <url>" once the editor's view listens, or "no-editor" when the processor has no editor
// with a web view. Then one command a line on standard input, each answered by one line:
//   set <id> <plain value>   the host sets the parameter from a thread of its own  -> "ok" or "error <why>"
//   get <id>                 -> "value <id> <plain value>" or "error <why>"
//   play, stop               starts or stops the transport                         -> "ok"
// It ends when its input closes.
#include "platform/webview/WebBrowserComponent.h"
#include "processor/shell/OlvantoAudioProcessor.h"
#include "tests/support/TestPlayHead.h"

#include <atomic>
#include <chrono>
#include <iostream>
#include <sstream>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480;
/** A 16th step at the play head's 120 BPM. */
constexpr juce::int64 samplesPerStep = 6000;

/** The groove heard while playing: kick on the beats, snare on two and four, closed hats on the 8ths. */
void addGroove (juce::MidiBuffer& midi, juce::int64 blockStart)
{
    for (auto step = (blockStart + samplesPerStep - 1) / samplesPerStep; step * samplesPerStep < blockStart + blockSize;
         ++step)
    {
        const auto offset = static_cast<int> (step * samplesPerStep - blockStart);
        const auto inBar = static_cast<int> (step % 16);
        auto hit = [&] (int note, juce::uint8 velocity)
        {
            midi.addEvent (juce::MidiMessage::noteOn (10, note, velocity), offset);
            midi.addEvent (juce::MidiMessage::noteOff (10, note), juce::jmin (blockSize - 1, offset + 1200));
        };
        if (inBar % 4 == 0)
            hit (36, 110);
        if (inBar == 4 || inBar == 12)
            hit (38, 100);
        if (inBar % 2 == 0)
            hit (42, 70);
    }
}

/** Plays the processor block by block in real time on a thread of its own. */
class RenderThread
{
public:
    explicit RenderThread (OlvantoAudioProcessor& processorToPlay) : processor (processorToPlay)
    {
        processor.setPlayHead (&playHead);
        thread = std::thread ([this] { run(); });
    }

    ~RenderThread()
    {
        running = false;
        thread.join();
        processor.setPlayHead (nullptr);
    }

    std::atomic<bool> playing { false };

private:
    void run()
    {
        juce::AudioBuffer<float> audio (juce::jmax (1, processor.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        juce::int64 time = 0;
        auto deadline = std::chrono::steady_clock::now();
        while (running)
        {
            const bool play = playing;
            playHead.playing = play;
            playHead.timeInSamples = time;
            midi.clear();
            if (play)
                addGroove (midi, time);
            audio.clear();
            processor.processBlock (audio, midi);
            if (play)
                time += blockSize;

            deadline += std::chrono::microseconds (static_cast<int> (blockSize / sampleRate * 1.0e6));
            std::this_thread::sleep_until (deadline);
        }
    }

    OlvantoAudioProcessor& processor;
    olvanto::test::TestPlayHead playHead;
    std::atomic<bool> running { true };
    std::thread thread;
};

vorn::webview::WebBrowserComponent* findWebView (juce::Component& component)
{
    if (auto* view = dynamic_cast<vorn::webview::WebBrowserComponent*> (&component))
        return view;
    for (auto* child : component.getChildren())
        if (auto* view = findWebView (*child))
            return view;
    return nullptr;
}

juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            ranged != nullptr && ranged->paramID == id)
            return ranged;
    return nullptr;
}

/** One command line in, one answer line out. Runs on the input thread, as a host's own thread would. */
std::string answer (OlvantoAudioProcessor& processor, RenderThread& render, const std::string& line)
{
    std::istringstream words (line);
    std::string command, id;
    words >> command >> id;
    if (command == "play" || command == "stop")
    {
        render.playing = command == "play";
        return "ok";
    }
    if (command != "set" && command != "get")
        return "error unknown command";

    auto* parameter = findParameter (processor, juce::String (id));
    if (parameter == nullptr)
        return "error no parameter " + id;
    if (command == "get")
    {
        std::ostringstream text;
        text.precision (9);
        text << "value " << id << " " << parameter->convertFrom0to1 (parameter->getValue());
        return text.str();
    }

    double plain = 0.0;
    if (! (words >> plain))
        return "error no value";
    std::thread automation (
        [parameter, plain]
        { parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (plain))); });
    automation.join();
    return "ok";
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const vorn::webview::WebBrowserComponent::ScopedHeadless headless;

    auto processor = std::make_unique<OlvantoAudioProcessor>();
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->hasEditor() ? processor->createEditorIfNeeded()
                                                                               : nullptr);
    auto* view = editor != nullptr ? findWebView (*editor) : nullptr;
    if (view == nullptr || view->getRootUrl().isEmpty())
    {
        std::cout << "no-editor" << std::endl;
        editor.reset();
        return 0;
    }

    auto render = std::make_unique<RenderThread> (*processor);
    std::cout << "root " << view->getRootUrl() << std::endl;

    std::thread input (
        [&]
        {
            for (std::string line; std::getline (std::cin, line);)
                std::cout << answer (*processor, *render, line) << std::endl;
            juce::MessageManager::callAsync ([] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
        });

    juce::MessageManager::getInstance()->runDispatchLoop();
    input.join();
    render.reset();
    editor.reset();
    processor->releaseResources();
    processor.reset();
    return 0;
}
