// The native side of the theme page test (tests/web/themes-page.test.mjs): the web layer's theme functions and
// a resource provider that serves pages the way the editor's does (the page rewritten for the current theme,
// theme files below "themes/"), through the web view layer without a display. Arguments: the page fixtures
// folder, the page module's folder, the page files' folder and the font's folder. Prints the window sizes an
// editor opened now would take ("window compact <w>x<h> expanded <w>x<h>"), then "root <url>" once it listens;
// ends when its standard input closes. The user's theme folders lie below HOME, which the test points at a
// scratch folder.
#include "platform/webview/WebBrowserComponent.h"
#include "web/MimeTypes.h"
#include "web/PageRewriting.h"
#include "web/Resources.h"
#include "web/ThemeFileServing.h"
#include "web/ThemeFunctions.h"
#include "web/ThemeWindowSize.h"

#include <iostream>
#include <thread>

namespace
{
using namespace vorn::webview;

constexpr vorn::web::WindowSize compactSize{832, 520};
constexpr vorn::web::WindowSize expandedSize{1240, 785};
constexpr const char* themesPrefix = "/themes/";
constexpr const char* defaultPage = "themepage.html";

juce::String describe (vorn::web::WindowSize size)
{
    return juce::String (size.width) + "x" + juce::String (size.height);
}

class ThemePageHost
{
public:
    explicit ThemePageHost (juce::Array<juce::File> folders)
        : pageFolders (std::move (folders)),
          view (vorn::web::withThemeFunctions (themeContext, createOptions(), {}), WebBrowserComponent::Headless{})
    {
    }

    juce::String getRoot() const { return view.getRootUrl(); }

    juce::String describeWindowSizes() const
    {
        return "window compact " + describe (vorn::web::getThemeWindowSize (themeContext, false, compactSize)) +
               " expanded " + describe (vorn::web::getThemeWindowSize (themeContext, true, expandedSize));
    }

private:
    Options createOptions()
    {
        return Options().withNativeIntegrationEnabled().withResourceProvider ([this] (const juce::String& path)
                                                                              { return getResource (path); });
    }

    /** As the editor answers: the query cut, theme files from the theme folders, every other name looked up
        flat in the page folders, pages rewritten for the current theme. */
    std::optional<Resource> getResource (const juce::String& path) const
    {
        const auto withoutQuery = path.upToFirstOccurrenceOf ("?", false, false);
        if (withoutQuery.startsWith (themesPrefix))
            return vorn::web::serveThemeFile (themeContext,
                                              withoutQuery.fromFirstOccurrenceOf (themesPrefix, false, false));

        auto name = withoutQuery.fromLastOccurrenceOf ("/", false, false);
        if (name.isEmpty())
            name = defaultPage;
        if (name.startsWithChar ('.'))
            return std::nullopt;

        for (const auto& folder : pageFolders)
        {
            const auto file = folder.getChildFile (name);
            juce::MemoryBlock bytes;
            if (file.getParentDirectory() != folder || !file.existsAsFile() || !file.loadFileAsData (bytes))
                continue;

            const auto mimeType = vorn::web::getMimeType (name);
            if (name.endsWithIgnoreCase (".html"))
                return vorn::web::makeTextResource (vorn::web::applyThemeToHtml (themeContext, bytes.toString()),
                                                    mimeType);
            return vorn::web::makeResource (bytes.getData(), bytes.getSize(), mimeType);
        }
        return std::nullopt;
    }

    const juce::Array<juce::File> pageFolders;
    // Declared before the view, whose theme functions refer to it.
    const vorn::web::ThemeContext themeContext{"olvanto", "Olvanto"};
    WebBrowserComponent view;
};
} // namespace

int main (int argc, char** argv)
{
    if (argc != 5)
    {
        std::cerr << "usage: olvanto_theme_page_host <page fixtures folder> <page module folder> <page files folder>"
                     " <font folder>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    auto host = std::make_unique<ThemePageHost> (
        juce::Array<juce::File>{juce::File (argv[1]).getChildFile ("themepage"), juce::File (argv[3]),
                                juce::File (argv[2]), juce::File (argv[4])});
    std::cout << host->describeWindowSizes() << std::endl;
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
