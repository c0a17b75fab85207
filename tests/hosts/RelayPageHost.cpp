// The native side of the relay test page (tests/web/relays.test.mjs): a slider, a toggle and a combo-box
// relay bound to the parameters of a small processor, served through the web view layer without a
// display. Arguments: the page fixtures folder and the page module's folder. Prints "root <url>" once
// it listens; ends when its standard input closes.
//
// Two native functions play the host's part: "hostSetParameter" (parameter ID, normalised value) sets a
// parameter from another thread, as a host's automation would; "hostState" answers the parameters'
// values and the lines of what the host heard (tests/support/RelayHostLog.h).
#include "platform/webview/WebBrowserComponent.h"
#include "platform/webview/WebComboBoxParameterAttachment.h"
#include "platform/webview/WebComboBoxRelay.h"
#include "platform/webview/WebSliderParameterAttachment.h"
#include "platform/webview/WebSliderRelay.h"
#include "platform/webview/WebToggleButtonParameterAttachment.h"
#include "platform/webview/WebToggleButtonRelay.h"
#include "tests/support/RelayFixtureProcessor.h"
#include "tests/support/RelayHostLog.h"

#include <iostream>
#include <thread>

namespace
{
using namespace vorn::webview;

/** Answers a file by the last part of the path, from the fixtures' "relays" folder or the page
    module's folder; "/" is the test page. */
std::optional<Resource> findResource (const juce::File& pageFolder, const juce::File& moduleFolder,
                                      const juce::String& path)
{
    const auto withoutQuery = path.upToFirstOccurrenceOf ("?", false, false);
    const auto name = withoutQuery == "/" ? juce::String ("relays.html")
                                          : withoutQuery.fromLastOccurrenceOf ("/", false, false);
    if (name.isEmpty() || name.startsWithChar ('.'))
        return std::nullopt;

    for (const auto& folder : { pageFolder, moduleFolder })
    {
        const auto file = folder.getChildFile (name);
        juce::MemoryBlock bytes;
        if (file.getParentDirectory() != folder || ! file.existsAsFile() || ! file.loadFileAsData (bytes))
            continue;

        const auto extension = file.getFileExtension();
        Resource resource;
        resource.mimeType = extension == ".html" ? "text/html"
                            : extension == ".js" ? "text/javascript"
                                                 : "application/octet-stream";
        const auto* data = static_cast<const std::byte*> (bytes.getData());
        resource.data.assign (data, data + bytes.getSize());
        return resource;
    }
    return std::nullopt;
}

/** Everything the page talks to, in the order the editor keeps it: relays, web view, attachments. */
class RelayPageHost
{
public:
    RelayPageHost (const juce::File& pageFolder, const juce::File& moduleFolder)
        : view (createOptions (pageFolder, moduleFolder), WebBrowserComponent::Headless {})
    {
        processor.addListener (&log);
        attachments.level = std::make_unique<WebSliderParameterAttachment> (*processor.level, levelRelay);
        attachments.hold = std::make_unique<WebToggleButtonParameterAttachment> (*processor.hold, holdRelay);
        attachments.mode = std::make_unique<WebComboBoxParameterAttachment> (*processor.mode, modeRelay);
    }

    ~RelayPageHost() { processor.removeListener (&log); }

    juce::String getRoot() const { return view.getRootUrl(); }

private:
    Options createOptions (const juce::File& pageFolder, const juce::File& moduleFolder)
    {
        return Options()
            .withNativeIntegrationEnabled()
            .withResourceProvider ([pageFolder, moduleFolder] (const juce::String& path)
                                   { return findResource (pageFolder, moduleFolder, path); })
            .withNativeFunction ("hostSetParameter",
                                 [this] (const juce::Array<juce::var>& arguments, NativeFunctionCompletion complete)
                                 { complete (setFromAnotherThread (arguments)); })
            .withNativeFunction ("hostState", [this] (const juce::Array<juce::var>&, NativeFunctionCompletion complete)
                                 { complete (getState()); })
            .withOptionsFrom (levelRelay)
            .withOptionsFrom (holdRelay)
            .withOptionsFrom (modeRelay);
    }

    bool setFromAnotherThread (const juce::Array<juce::var>& arguments)
    {
        if (arguments.size() != 2 || ! arguments[0].isString() || ! (arguments[1].isDouble() || arguments[1].isInt()))
            return false;

        for (auto* parameter : processor.getParameters())
        {
            auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
            if (withId == nullptr || withId->paramID != arguments[0].toString())
                continue;

            const auto value = juce::jlimit (0.0f, 1.0f, static_cast<float> (arguments[1]));
            std::thread automation ([parameter, value] { parameter->setValueNotifyingHost (value); });
            automation.join();
            return true;
        }
        return false;
    }

    juce::var getState() const
    {
        juce::Array<juce::var> lines;
        for (const auto& line : log.lines)
            lines.add (line);

        auto state = juce::DynamicObject::Ptr (new juce::DynamicObject());
        state->setProperty ("level", processor.level->get());
        state->setProperty ("hold", processor.hold->get());
        state->setProperty ("mode", processor.mode->getIndex());
        state->setProperty ("log", lines);
        return state.get();
    }

    RelayFixtureProcessor processor;
    RelayHostLog log;

    WebSliderRelay levelRelay { "level" };
    WebToggleButtonRelay holdRelay { "hold" };
    WebComboBoxRelay modeRelay { "mode" };

    WebBrowserComponent view;

    struct
    {
        std::unique_ptr<WebSliderParameterAttachment> level;
        std::unique_ptr<WebToggleButtonParameterAttachment> hold;
        std::unique_ptr<WebComboBoxParameterAttachment> mode;
    } attachments;
};
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: olvanto_relay_page_host <page fixtures folder> <page module folder>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    auto host = std::make_unique<RelayPageHost> (juce::File (argv[1]).getChildFile ("relays"), juce::File (argv[2]));
    std::cout << "root " << host->getRoot() << std::endl;

    // The test ends the host by closing its input.
    std::thread input (
        []
        {
            for (std::string line; std::getline (std::cin, line);)
            {
            }
            juce::MessageManager::callAsync ([] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
        });

    juce::MessageManager::getInstance()->runDispatchLoop();
    input.join();
    host.reset();
    return 0;
}
