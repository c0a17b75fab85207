// Hosts one web view for tests and benchmarks. It serves the files of the folders given with --pages
// (looked up by file name, like the editor's resource provider), registers fixture native functions, a
// page event and a relay of each kind bound to a fixture processor's parameters ("level" slider, "hold"
// toggle, "mode" choice list), prints "root <url>" once serving, prints what the page sends as
// "call ..." and "event ..." lines and what a host hears of the parameters as "host ..." lines
// ("host begin <id>", "host <id> <normalised value>", "host end <id>"). Its standard input takes
// "set <id> <normalised value>" (set from that thread, as a host would) and "quit"; it ends at "quit"
// or when the input closes.
//
//   olvanto-webview-fixture [--show [--page NAME]] --pages DIR [--pages DIR...]
//
// Headless (the default) the page is driven by a browser that the caller starts at the root. With
// --show the view is shown in a window of the framework's own browser, navigated to the page NAME.
#include "platform/webview/WebBrowserComponent.h"
#include "platform/webview/WebComboBoxParameterAttachment.h"
#include "platform/webview/WebComboBoxRelay.h"
#include "platform/webview/WebSliderParameterAttachment.h"
#include "platform/webview/WebSliderRelay.h"
#include "platform/webview/WebToggleButtonParameterAttachment.h"
#include "platform/webview/WebToggleButtonRelay.h"
#include "tests/support/RelayFixtureProcessor.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <iostream>
#include <thread>

#include <X11/Xlib.h>

namespace
{
using vorn::webview::Options;
using vorn::webview::Resource;
using vorn::webview::WebBrowserComponent;

juce::String mimeTypeOf (const juce::File& file)
{
    static const std::map<juce::String, juce::String> types = {
        { ".html", "text/html" },   { ".js", "text/javascript" },           { ".mjs", "text/javascript" },
        { ".css", "text/css" },     { ".json", "application/json" },        { ".png", "image/png" },
        { ".woff2", "font/woff2" }, { ".bin", "application/octet-stream" },
    };
    const auto found = types.find (file.getFileExtension().toLowerCase());
    return found != types.end() ? found->second : juce::String ("application/octet-stream");
}

void printLine (const juce::String& line)
{
    // Lines go out whole even when a timer and the message thread print at once.
    static std::mutex mutex;
    const std::lock_guard<std::mutex> lock (mutex);
    std::cout << line << std::endl;
}

/** Prints what a host hears of the processor's parameters, on whichever thread it hears it. */
class HostLog : public juce::AudioProcessorListener
{
public:
    explicit HostLog (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostLog() override { processor.removeListener (this); }

private:
    juce::String idOf (int index) const
    {
        const auto* parameter = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]);
        return parameter != nullptr ? parameter->paramID : juce::String (index);
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        printLine ("host " + idOf (index) + " " + juce::String (value, 4));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        printLine ("host begin " + idOf (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        printLine ("host end " + idOf (index));
    }

    juce::AudioProcessor& processor;
};

/** The fixture's registrations and the view built from them. Member order is lifetime order: the
    relays outlive the view built from their options, the attachments go before both. */
class Fixture
{
public:
    Fixture (juce::Array<juce::File> folders, bool show) : pageFolders (std::move (folders))
    {
        const auto options =
            Options {}
                .withOptionsFrom (levelRelay)
                .withOptionsFrom (holdRelay)
                .withOptionsFrom (modeRelay)
                .withNativeIntegrationEnabled()
                .withResourceProvider ([this] (const juce::String& path) { return provide (path); },
                                       WebBrowserComponent::getResourceProviderRoot())
                .withNativeFunction ("echo", [] (const juce::Array<juce::var>& args, auto complete)
                                     { complete (juce::var (args)); })
                .withNativeFunction ("later", [] (const juce::Array<juce::var>& args, auto complete)
                                     { answerLater (args, std::move (complete)); })
                .withNativeFunction ("emit", [this] (const juce::Array<juce::var>& args, auto complete)
                                     { emit (args, std::move (complete)); })
                .withNativeFunction ("report",
                                     [] (const juce::Array<juce::var>& args, auto complete)
                                     {
                                         printLine ("call report " + juce::JSON::toString (juce::var (args), true));
                                         complete (true);
                                     })
                .withEventListener ("pageEvent", [] (const juce::var& payload)
                                    { printLine ("event pageEvent " + juce::JSON::toString (payload, true)); });
        view = show ? std::make_unique<WebBrowserComponent> (options)
                    : std::make_unique<WebBrowserComponent> (options, WebBrowserComponent::Headless {});

        levelAttachment = std::make_unique<vorn::webview::WebSliderParameterAttachment> (*processor.level, levelRelay);
        holdAttachment = std::make_unique<vorn::webview::WebToggleButtonParameterAttachment> (*processor.hold,
                                                                                              holdRelay);
        modeAttachment = std::make_unique<vorn::webview::WebComboBoxParameterAttachment> (*processor.mode, modeRelay);
    }

    ~Fixture()
    {
        // Attachments first, then the view, then the relays (members go in reverse order).
        modeAttachment.reset();
        holdAttachment.reset();
        levelAttachment.reset();
        view.reset();
    }

    WebBrowserComponent& getView() { return *view; }

    /** Any thread, as a host would: sets a parameter by its ID to a normalised value. */
    void setParameter (const juce::String& id, float normalised)
    {
        for (auto* parameter : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
                withId != nullptr && withId->paramID == id)
                parameter->setValueNotifyingHost (normalised);
    }

private:
    std::optional<Resource> provide (const juce::String& path)
    {
        auto name = path.upToFirstOccurrenceOf ("?", false, false).fromLastOccurrenceOf ("/", false, false);
        if (name.isEmpty())
            name = "index.html";
        if (name.startsWithChar ('.') || juce::File::createLegalFileName (name) != name)
            return std::nullopt;

        for (const auto& folder : pageFolders)
        {
            const auto file = folder.getChildFile (name);
            juce::MemoryBlock bytes;
            if (file.existsAsFile() && file.loadFileAsData (bytes))
            {
                Resource resource;
                resource.mimeType = mimeTypeOf (file);
                const auto* data = static_cast<const std::byte*> (bytes.getData());
                resource.data.assign (data, data + bytes.getSize());
                return resource;
            }
        }
        return std::nullopt;
    }

    /** "later" (milliseconds, value): answers the value after the delay. */
    static void answerLater (const juce::Array<juce::var>& args, vorn::webview::NativeFunctionCompletion complete)
    {
        juce::Timer::callAfterDelay ((int) args[0],
                                     [complete = std::move (complete), value = args[1]] { complete (value); });
    }

    /** "emit" (event id, payload, count = 1): sends the event count times, the payload's "i" numbering them
        when it is an object; answers the count. */
    void emit (const juce::Array<juce::var>& args, vorn::webview::NativeFunctionCompletion complete)
    {
        const auto count = args.size() > 2 ? (int) args[2] : 1;
        for (int i = 0; i < count; ++i)
        {
            auto payload = args[1];
            if (auto* object = payload.getDynamicObject())
            {
                payload = juce::var (object->clone().get());
                payload.getDynamicObject()->setProperty ("i", i);
            }
            view->emitEventIfBrowserIsVisible (args[0].toString(), payload);
        }
        complete (count);
    }

    juce::Array<juce::File> pageFolders;
    RelayFixtureProcessor processor;
    HostLog hostLog { processor };
    vorn::webview::WebSliderRelay levelRelay { "level" };
    vorn::webview::WebToggleButtonRelay holdRelay { "hold" };
    vorn::webview::WebComboBoxRelay modeRelay { "mode" };
    std::unique_ptr<WebBrowserComponent> view;
    std::unique_ptr<vorn::webview::WebSliderParameterAttachment> levelAttachment;
    std::unique_ptr<vorn::webview::WebToggleButtonParameterAttachment> holdAttachment;
    std::unique_ptr<vorn::webview::WebComboBoxParameterAttachment> modeAttachment;
};

/** The window of the --show mode. */
class FixtureWindow : public juce::DocumentWindow
{
public:
    explicit FixtureWindow (WebBrowserComponent& view)
        : juce::DocumentWindow ("Web view fixture", juce::Colours::black, 0)
    {
        setUsingNativeTitleBar (false);
        setTitleBarHeight (0);
        setContentNonOwned (&view, false);
        setBounds (0, 0, 800, 500);
        setVisible (true);
    }
};
} // namespace

/*  The framework leaves X errors to the program unless it is a standalone application, and Xlib's own
    handler ends the process; a bare X server (no window manager) names none of the window manager's
    properties the framework asks for. So, as a host does, errors are noted and the program goes on. */
int noteXError (Display*, XErrorEvent*)
{
    return 0;
}

int main (int argc, char** argv)
{
    XSetErrorHandler (noteXError);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::Array<juce::File> folders;
    bool show = false;
    juce::String page = "index.html";
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--pages" && i + 1 < argc)
            folders.add (juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]));
        else if (arg == "--page" && i + 1 < argc)
            page = argv[++i];
        else if (arg == "--show")
            show = true;
        else
        {
            std::cerr << "usage: olvanto-webview-fixture [--show [--page NAME]] --pages DIR [--pages DIR...]\n";
            return 2;
        }
    }

    Fixture fixture (folders, show);
    if (fixture.getView().getRootUrl().isEmpty())
    {
        std::cerr << "no loopback port could be bound\n";
        return 1;
    }

    std::unique_ptr<FixtureWindow> window;
    if (show)
    {
        window = std::make_unique<FixtureWindow> (fixture.getView());
        fixture.getView().goToURL (WebBrowserComponent::getResourceProviderRoot() + page);
    }
    printLine ("root " + fixture.getView().getRootUrl());

    std::thread input (
        [&fixture]
        {
            std::string line;
            while (std::getline (std::cin, line) && line != "quit")
            {
                const auto words = juce::StringArray::fromTokens (juce::String (line), false);
                if (words.size() == 3 && words[0] == "set")
                    fixture.setParameter (words[1], words[2].getFloatValue());
            }
            juce::MessageManager::getInstance()->stopDispatchLoop();
        });

    juce::MessageManager::getInstance()->runDispatchLoop();
    input.join();
    window.reset();
    return 0;
}
