// The native side of the editor's browser tests (tests/web/editor-page.test.mjs, editor-functions.test.mjs and
// themes-page.test.mjs): the real processor and its editor, built as a host builds them, with the web view
// headless so that a browser of the test's own shows the page from the editor's resource provider. Prints
// the size the editor opened at ("window <width>x<height>"), then "root <url>" once it listens. The two
// arguments every native test host is given (fixtures and page module folders) are not used.
//
// It plays the host through lines on its standard input, one answer line each:
//   "set <parameter ID> <normalised value>"  sets the parameter from another thread, as automation would;
//                                            answers "ok" or "error <what>"
//   "get <parameter ID>"                     answers "value <normalised value>" or "error <what>"
// It ends when its standard input closes.
#include "editor/OlvantoAudioProcessorEditor.h"
#include "processor/shell/OlvantoAudioProcessor.h"

#include <iostream>
#include <thread>

namespace
{
/** Runs one command line on the message thread and answers its reply line. */
std::string runCommand (OlvantoAudioProcessor& processor, const juce::String& line)
{
    const auto words = juce::StringArray::fromTokens (line, " ", "");
    if (words.size() < 2)
        return "error command";

    auto* parameter = processor.parameters.getParameter (words[1]);
    if (parameter == nullptr)
        return "error no parameter " + words[1].toStdString();

    if (words[0] == "get" && words.size() == 2)
        return "value " + juce::String (parameter->getValue(), 6).toStdString();

    if (words[0] == "set" && words.size() == 3)
    {
        const auto value = juce::jlimit (0.0f, 1.0f, words[2].getFloatValue());
        std::thread automation ([parameter, value] { parameter->setValueNotifyingHost (value); });
        automation.join();
        return "ok";
    }
    return "error command";
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    {
        vorn::webview::WebBrowserComponent::ScopedHeadless headless;
        OlvantoAudioProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        auto* olvantoEditor = dynamic_cast<OlvantoAudioProcessorEditor*> (editor.get());
        if (olvantoEditor == nullptr)
        {
            std::cerr << "the processor made no editor\n";
            return 1;
        }
        std::cout << "window " << olvantoEditor->getWidth() << "x" << olvantoEditor->getHeight() << std::endl;
        std::cout << "root " << olvantoEditor->getWebView().getRootUrl() << std::endl;

        std::thread input (
            [&processor]
            {
                for (std::string line; std::getline (std::cin, line);)
                {
                    // The reply is written on the message thread, after what the command set off there.
                    juce::MessageManager::callAsync (
                        [&processor, line]
                        { std::cout << runCommand (processor, juce::String::fromUTF8 (line.c_str())) << std::endl; });
                }
                juce::MessageManager::callAsync ([] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
            });

        juce::MessageManager::getInstance()->runDispatchLoop();
        input.join();
        editor.reset();
    }
    return 0;
}
