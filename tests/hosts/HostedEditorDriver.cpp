// The native side of the editor's end-to-end browser test (tests/web/editor-e2e.test.mjs): loads a built
// plug-in as a host does, plays a MIDI file through it in a loop in real time, and opens and closes its
// editor on command, its web view headless so that the test's browser is the page. Commands, one a line on
// standard input, each answered on standard output:
//   open    opens the editor (in a window when there is a display): "root <url>" and "size <w> <h>"
//   close   closes it: "closed"
//   params  every parameter of the plug-in's own as the host sees it, on one line: "params " and a JSON array of {name,
//   value
//           (normalised), text}
//   seed    the groove seed in the plug-in's saved state: "seed <n>" or "seed none"
// Ends when its input closes. Arguments: <plug-in> <input.mid>.
#include "tools/host/GrooveSeed.h"
#include "tools/host/PluginHost.h"
#include "tools/host/RenderPlayHead.h"
#include "tools/host/XlibSetup.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double bpm = 120.0;

/** The input's notes, looped over its whole bars, played block by block at the pace of the clock. */
class Player
{
public:
    Player (juce::AudioPluginInstance& pluginToPlay, juce::MidiMessageSequence inputToLoop)
        : plugin (pluginToPlay), input (std::move (inputToLoop)), playHead (sampleRate, bpm)
    {
        playHead.playing = true;
        const auto samplesPerBar = 4.0 * sampleRate * 60.0 / bpm;
        const auto lastSample = input.getEndTime() * sampleRate * 60.0 / bpm / 480.0;
        loopSamples = (juce::int64) (samplesPerBar * juce::jmax (1.0, std::ceil (lastSample / samplesPerBar)));
        for (auto* holder : input)
            holder->message.setTimeStamp (holder->message.getTimeStamp() * sampleRate * 60.0 / bpm / 480.0);
        plugin.setPlayHead (&playHead);
        thread = std::thread ([this] { run(); });
    }

    ~Player()
    {
        running = false;
        thread.join();
        plugin.setPlayHead (nullptr);
    }

private:
    void run()
    {
        juce::AudioBuffer<float> audio (juce::jmax (1, plugin.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        const auto blockTime = std::chrono::microseconds ((long) (1e6 * blockSize / sampleRate));
        auto due = std::chrono::steady_clock::now();
        while (running)
        {
            midi.clear();
            const auto start = playHead.timeInSamples;
            const auto loopStart = start - start % loopSamples;
            for (const auto* holder : input)
                for (const auto offset : { loopStart, loopStart + loopSamples })
                {
                    const auto time = offset + (juce::int64) holder->message.getTimeStamp();
                    if (time >= start && time < start + blockSize)
                        midi.addEvent (holder->message, (int) (time - start));
                }
            audio.clear();
            plugin.processBlock (audio, midi);
            playHead.timeInSamples += blockSize;
            due += blockTime;
            std::this_thread::sleep_until (due);
        }
    }

    juce::AudioPluginInstance& plugin;
    juce::MidiMessageSequence input;
    olvanto::host::RenderPlayHead playHead;
    juce::int64 loopSamples = 1;
    std::atomic<bool> running { true };
    std::thread thread;
};

/** A host's window around the editor. */
class EditorWindow : public juce::DocumentWindow
{
public:
    explicit EditorWindow (juce::AudioProcessorEditor* editor)
        : juce::DocumentWindow ("olvanto editor driver", juce::Colours::black, 0, true)
    {
        setUsingNativeTitleBar (true);
        setContentNonOwned (editor, true);
        setVisible (true);
    }
};

/** The plug-in, its player and, while open, its editor; answers the commands. Message thread. */
class Driver
{
public:
    Driver (std::unique_ptr<juce::AudioPluginInstance> hosted, juce::MidiMessageSequence input)
        : plugin (std::move (hosted)), player (std::make_unique<Player> (*plugin, std::move (input)))
    {
    }

    ~Driver()
    {
        close();
        player.reset();
        plugin->releaseResources();
    }

    void handle (const juce::String& command)
    {
        if (command == "open")
            open();
        else if (command == "close")
            close(), say ("closed");
        else if (command == "params")
            listParameters();
        else if (command == "seed")
            say ("seed " + (seedOf() ? juce::String (*seedOf()) : juce::String ("none")));
        else
            say ("unknown " + command);
    }

private:
    void open()
    {
        close();
        rootFile.deleteFile();
        editor.reset (plugin->createEditorIfNeeded());
        if (editor == nullptr)
            return say ("no editor");
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
            window = std::make_unique<EditorWindow> (editor.get());
        say ("root " + rootFile.loadFileAsString().trim());
        say ("size " + juce::String (editor->getWidth()) + " " + juce::String (editor->getHeight()));
    }

    void close()
    {
        window.reset();
        if (editor != nullptr)
        {
            plugin->editorBeingDeleted (editor.get());
            editor.reset();
        }
    }

    void listParameters()
    {
        juce::Array<juce::var> list;
        for (auto* parameter : plugin->getParameters())
        {
            // The VST3 wrapper's stand-ins for the control-change map say nothing about the editor.
            if (parameter->getName (64).startsWith ("MIDI CC "))
                continue;
            auto* entry = new juce::DynamicObject();
            entry->setProperty ("name", parameter->getName (64));
            entry->setProperty ("value", parameter->getValue());
            entry->setProperty ("text", parameter->getCurrentValueAsText());
            list.add (juce::var (entry));
        }
        say ("params " + juce::JSON::toString (list, true));
    }

    std::optional<juce::int64> seedOf() { return olvanto::host::grooveSeedOf (*plugin); }

    static void say (const juce::String& line) { std::cout << line << std::endl; }

public:
    juce::File rootFile;

private:
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<Player> player;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<EditorWindow> window;
};
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: olvanto_hosted_editor_driver <plug-in> <input.mid>\n";
        return 2;
    }
    olvanto::host::prepareXlibForPlugins();
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto rootFile = juce::File::createTempFile ("olvanto-editor-root");
    ::setenv ("OLVANTO_EDITOR_ROOT_FILE", rootFile.getFullPathName().toRawUTF8(), 1);

    juce::String error;
    auto plugin = olvanto::host::loadPlugin (juce::File (argv[1]), sampleRate, blockSize, error);
    juce::MidiFile midi;
    juce::FileInputStream stream (juce::File { argv[2] });
    if (plugin == nullptr || ! stream.openedOk() || ! midi.readFrom (stream) || midi.getTimeFormat() <= 0)
    {
        std::cerr << "cannot load: " << (error.isNotEmpty() ? error : juce::String (argv[2])) << "\n";
        return 1;
    }
    // One sequence of every track, on a grid of 480 ticks a quarter.
    juce::MidiMessageSequence input;
    for (int track = 0; track < midi.getNumTracks(); ++track)
        input.addSequence (*midi.getTrack (track), 0.0);
    for (auto* holder : input)
        holder->message.setTimeStamp (holder->message.getTimeStamp() * 480.0 / midi.getTimeFormat());
    input.sort();

    auto driver = std::make_unique<Driver> (std::move (plugin), std::move (input));
    driver->rootFile = rootFile;
    std::thread commands (
        [&driver]
        {
            for (std::string line; std::getline (std::cin, line);)
            {
                const auto command = juce::String (line).trim();
                juce::MessageManager::callAsync ([&driver, command] { driver->handle (command); });
            }
            juce::MessageManager::callAsync ([] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
        });
    std::cout << "ready" << std::endl;
    juce::MessageManager::getInstance()->runDispatchLoop();
    commands.join();
    driver.reset();
    rootFile.deleteFile();
    return 0;
}
