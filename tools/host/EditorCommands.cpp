/*
 * Runs a plug-in under the control of text commands, so that another process can open its editor,
 * change parameters and read back what it reports. runEditorCommands prepares the plug-in and
 * hands it to a CommandSession, then a reader thread posts each input line to the message thread,
 * where handle answers it. The posted calls refer to the session, so it has to outlive the message
 * loop. Inside the session, lifetimes are nested: the window goes before the editor, and the
 * editor, player and listeners go before the plug-in.
 */
#include "tools/host/EditorCommands.h"

#include "tools/host/HostedParameters.h"
#include "tools/host/PluginHost.h"
#include "tools/host/RealTimePlayer.h"
#include "tools/host/Render.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace olvanto::host
{
namespace
{
constexpr const char* rootFileVariable = "OLVANTO_EDITOR_ROOT_FILE";

/** A host's window around the editor; the session owns the editor, so that it closes the window first. */
class CommandWindow : public juce::DocumentWindow
{
public:
    explicit CommandWindow (juce::AudioProcessorEditor& editor)
        : juce::DocumentWindow ("olvanto-host editor", juce::Colours::black, 0, true)
    {
        setUsingNativeTitleBar (true);
        // The window only refers to the editor and takes its size; deleting it leaves the editor
        // alive.
        setContentNonOwned (&editor, true);
        setTopLeftPosition (40, 40);
        setVisible (true);
    }

    // Does nothing, because the session alone decides when the window goes.
    void closeButtonPressed() override {}
};

/** What the plug-in tells the host of one parameter: its edits and gestures, from whichever thread the
    plug-in calls. */
class HeardParameter : private juce::AudioProcessorParameter::Listener
{
public:
    explicit HeardParameter (juce::AudioProcessorParameter& parameterToHear) : parameter (parameterToHear)
    {
        parameter.addListener (this);
    }

    // The parameter keeps a plain pointer to its listener, so this must run while the plug-in
    // still exists.
    ~HeardParameter() override { parameter.removeListener (this); }

    // Reads the three counters one after another, so a gesture in progress may show in one and not
    // yet in the next.
    juce::String describe() const
    {
        return juce::String (changes.load()) + " " + juce::String (begins.load()) + " " + juce::String (ends.load());
    }

private:
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

    juce::AudioProcessorParameter& parameter;
    // Atomic because the callbacks may come from the audio thread while describe reads on the
    // message thread.
    std::atomic<int> changes { 0 }, begins { 0 }, ends { 0 };
};

/** The plug-in, its player and, while open, its editor and window. Message thread. */
class CommandSession
{
public:
    CommandSession (std::unique_ptr<juce::AudioPluginInstance> hosted, juce::MidiMessageSequence input,
                    const RenderTiming& timing, bool play, std::ostream& output)
        : plugin (std::move (hosted)), out (output), hasScreen (canConnectToDisplay())
    {
        // One listener per parameter, in the plug-in's order, since hear looks them up by index.
        // They are attached before the player is made, so they also count changes made during
        // playback.
        for (auto* parameter : plugin->getParameters())
            heard.push_back (std::make_unique<HeardParameter> (*parameter));
        player = std::make_unique<RealTimePlayer> (*plugin, std::move (input), timing, play);
    }

    ~CommandSession()
    {
        // The order matters: the editor and the player both use the plug-in, and the listeners
        // must detach from living parameters before its resources are released.
        close();
        player.reset();
        heard.clear();
        plugin->releaseResources();
    }

    void handle (const juce::String& line)
    {
        // Two spaces in a row give an empty word, so the count no longer fits and the line is
        // answered as unknown.
        const auto words = juce::StringArray::fromTokens (line, " ", "");
        const auto command = words[0];
        if (command == "open" && words.size() == 1)
            open();
        else if (command == "close" && words.size() == 1)
            close(), say ("closed");
        else if (command == "set" && words.size() == 3)
            set (words[1], words[2]);
        else if (command == "get" && words.size() == 2)
            get (words[1]);
        else if (command == "heard" && words.size() == 2)
            hear (words[1]);
        else
            say ("unknown " + line);
    }

private:
    void open()
    {
        // createEditorIfNeeded returns an editor that is still active; resetting the pointer to
        // the editor it already owns would delete it.
        close();
        const auto rootFile = juce::SystemStats::getEnvironmentVariable (rootFileVariable, {});
        // Removes the result of an earlier opening, so that the root read below comes from this
        // one. Without an absolute path no file is touched and the answer ends in "-".
        if (juce::File::isAbsolutePath (rootFile))
            juce::File (rootFile).deleteFile();

        editor.reset (plugin->createEditorIfNeeded());
        if (editor == nullptr)
            return say ("error the plug-in has no editor");
        if (hasScreen)
            window = std::make_unique<CommandWindow> (*editor);

        // Read after the window is up, to include what the editor writes while it is created or
        // shown.
        const auto root = juce::File::isAbsolutePath (rootFile) ? juce::File (rootFile).loadFileAsString().trim()
                                                                : juce::String();
        say ("opened " + juce::String (editor->getWidth()) + " " + juce::String (editor->getHeight()) + " "
             + (root.isEmpty() ? juce::String ("-") : root));
    }

    void close()
    {
        window.reset();
        editor.reset();
    }

    void set (const juce::String& id, const juce::String& text)
    {
        juce::String error;
        const auto value = text.getDoubleValue();
        // Text without a number would read as 0, so the characters are checked first. If that
        // check fails, setPlainParameter is not called and error stays empty, which selects the
        // message.
        if (! text.containsOnly ("0123456789.-") || ! setPlainParameter (*plugin, id, value, error))
            return say ("error " + (error.isEmpty() ? "not a number: " + text : error));
        say ("ok");
    }

    void get (const juce::String& id)
    {
        juce::String error;
        double value = 0.0;
        if (! getPlainParameter (*plugin, id, value, error))
            return say ("error " + error);
        const auto* parameter = plugin->getParameters()[knownParameterIndex (id)];
        // The parameter's text comes last, so spaces in it do not shift the other fields.
        say ("value " + id + " " + juce::String (value, 6) + " " + parameter->getCurrentValueAsText());
    }

    void hear (const juce::String& id)
    {
        juce::String error;
        double value = 0.0;
        // The value is not used; the call turns away an id it cannot read before the index is
        // looked up.
        if (! getPlainParameter (*plugin, id, value, error))
            return say ("error " + error);
        say ("heard " + id + " " + heard[(size_t) knownParameterIndex (id)]->describe());
    }

    // std::endl flushes, so a process waiting for the answer gets it at once.
    void say (const juce::String& line) { out << line << std::endl; }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::ostream& out;
    const bool hasScreen;
    std::vector<std::unique_ptr<HeardParameter>> heard;
    std::unique_ptr<RealTimePlayer> player;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<CommandWindow> window;
};
} // namespace

int runEditorCommands (const EditorRequest& request, std::istream& in, std::ostream& out)
{
    juce::String error;
    const auto fail = [&out, &error]
    {
        out << "error " << error << std::endl;
        return 1;
    };
    RenderTiming timing;
    juce::MidiMessageSequence input;
    if (! readTimedInput (request.input, request.sampleRate, request.blockSize, request.bpm, timing, input, error))
        return fail();

    auto plugin = loadPlugin (request.plugin, timing.sampleRate, timing.blockSize, error);
    if (plugin == nullptr)
        return fail();
    deliverPendingMessages();
    if (! applyPluginSettings (*plugin, request.model, request.parameters, request.seed, timing, error))
        return fail();

    // Made after the settings are applied, so the changes those cause are not counted by heard.
    auto session = std::make_unique<CommandSession> (std::move (plugin), std::move (input), timing, request.play, out);
    out << "ready" << std::endl;

    // The commands are read on a thread of their own and handled in order on the message thread, which
    // keeps delivering the plug-in's own messages meanwhile; the end of the input ends the loop.
    std::thread reader (
        [&in, &session]
        {
            for (std::string line; std::getline (in, line);)
            {
                // Trimming also drops the carriage return of Windows line endings; blank lines get
                // no answer.
                const auto command = juce::String::fromUTF8 (line.c_str()).trim();
                if (command.isNotEmpty())
                    juce::MessageManager::callAsync ([&session, command] { session->handle (command); });
            }
            // Posted behind the commands, so those already read are handled before the loop stops.
            juce::MessageManager::callAsync ([] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
        });
    juce::MessageManager::getInstance()->runDispatchLoop();
    // Joined before the session goes, because the reader's function holds a reference to it.
    reader.join();
    session.reset();
    deliverPendingMessages();
    return 0;
}
} // namespace olvanto::host
