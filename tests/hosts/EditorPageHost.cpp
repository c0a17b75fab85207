// The native side of the editor's browser tests (tests/web/editor-functions.test.mjs and
// themes-page.test.mjs): the real processor and its real editor, the editor's web view headless, so a browser
// the test starts loads the editor's own page and page module from it. Prints the size the editor opened at
// ("window <width>x<height>"), then "root <url>" once it listens; ends when its standard input closes.
// The two arguments every native test host is given (fixtures and page module folders) are not used: the
// editor serves its compiled-in files.
#include "editor/OlvantoAudioProcessorEditor.h"
#include "platform/webview/WebBrowserComponent.h"
#include "processor/OlvantoAudioProcessor.h"

#include <iostream>
#include <memory>
#include <string>
#include <thread>

int main()
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    auto processor = std::make_unique<OlvantoAudioProcessor>();
    std::unique_ptr<OlvantoAudioProcessorEditor> editor;
    {
        const vorn::webview::WebBrowserComponent::ScopedHeadless seam;
        editor = std::make_unique<OlvantoAudioProcessorEditor> (*processor);
    }
    std::cout << "window " << editor->getWidth() << "x" << editor->getHeight() << std::endl;
    std::cout << "root " << editor->getWebView().getRootUrl() << std::endl;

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
    editor.reset();
    processor.reset();
    return 0;
}
