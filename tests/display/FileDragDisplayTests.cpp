// The file drag out of the page, through the display program laid beside this test program: the page's own
// drag gesture asks the plug-in side for the drag, the display program begins it, and a drop target of the
// test's own receives the file's address over XDND.
#include "platform/webview/DisplayView.h"
#include "platform/webview/WebBrowserComponent.h"
#include "tests/display/XTestUser.h"
#include "tests/display/XdndDropTarget.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScratchFolder.h"
#include "web/native/FileDragToHost.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <optional>

namespace
{
using vorn::webview::Options;
using vorn::webview::WebBrowserComponent;

/** A page that is one drag handle: its drag start is cancelled and handed to the plug-in side, as the
    editor's MIDI button does. */
constexpr const char* dragPage = R"(<!DOCTYPE html><html><body style="margin:0">
<div id="handle" draggable="true" style="width:100vw;height:100vh;background:#c04020"></div>
<script>
document.getElementById('handle').addEventListener('dragstart', (event) => {
    event.preventDefault();
    window.__JUCE__.postMessage(JSON.stringify({ eventId: 'dragStarted', payload: {} }));
});
</script></body></html>)";

/** A web view showing the drag page in a window of its own; a drag the page asks for drags `file`. */
class DragPageWindow
{
public:
    explicit DragPageWindow (juce::File fileToDrag) : file (std::move (fileToDrag))
    {
        const auto options =
            Options {}
                .withNativeIntegrationEnabled()
                .withResourceProvider (
                    [] (const juce::String& path) -> std::optional<vorn::webview::Resource>
                    {
                        if (path != "/")
                            return std::nullopt;
                        const auto* text = reinterpret_cast<const std::byte*> (dragPage);
                        return vorn::webview::Resource { { text, text + std::strlen (dragPage) }, "text/html" };
                    })
                .withEventListener ("dragStarted",
                                    [this] (const juce::var&)
                                    {
                                        vorn::web::dragFileToHost (*view, file.getFullPathName(),
                                                                   [this] (const juce::String& error)
                                                                   { outcomes.add (error); });
                                    });
        view = std::make_unique<WebBrowserComponent> (options);
        view->setBounds (100, 100, 300, 200);
        view->addToDesktop (0);
        view->setVisible (true);
        view->goToURL (WebBrowserComponent::getResourceProviderRoot());
    }

    bool pageShown() const { return view->getBrowser() != nullptr && view->getBrowser()->getPagesLoaded() > 0; }

    const juce::File file;
    std::unique_ptr<WebBrowserComponent> view;
    juce::StringArray outcomes; // one per drag asked for: empty when it began
};
} // namespace

TEST (FileDragOnX11, DraggingOnThePageDropsTheFileOnATargetThatTakesUriLists)
{
    olvanto::test::ScratchFolder scratch;
    const auto file = scratch.file ("export with space.mid");
    file.replaceWithText ("MThd");

    olvanto::test::XTestUser pointer;
    ASSERT_NE (pointer.display, nullptr);
    DragPageWindow page (file);
    ASSERT_NE (page.view->getBrowser(), nullptr);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return page.pageShown(); }, 30'000)) << page.view->getBrowser()->getProblem();

    olvanto::test::XdndDropTarget target ({ 600, 100, 200, 200 });
    ASSERT_TRUE (target.isOpen());

    // Press on the page and move far enough for the browser to call it a drag.
    const auto start = page.view->getScreenBounds().getCentre();
    pointer.moveTo (start);
    pumpMessagesFor (200);
    pointer.button (true);
    pumpMessagesFor (100);
    for (int step = 1; step <= 10 && page.outcomes.isEmpty(); ++step)
    {
        pointer.moveTo (start.translated (step * 4, 0));
        pumpMessagesFor (50);
    }
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! page.outcomes.isEmpty(); })) << "the page asked for no drag";
    EXPECT_EQ (page.outcomes[0], "") << "the drag did not begin";

    // Over the target, a little at a time as a hand moves, and let go.
    const auto drop = juce::Point<int> { 700, 200 };
    for (int step = 1; step <= 10; ++step)
    {
        pointer.moveTo (start + (drop - start) * step / 10);
        pumpMessagesFor (30);
    }
    ASSERT_TRUE (pumpMessagesUntil ([&] { return target.getEnters() > 0; })) << "the drag never reached the target";
    pointer.moveTo (drop.translated (1, 1));
    pumpMessagesFor (100);
    pointer.button (false);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return target.getDroppedUris().isNotEmpty(); })) << "nothing was dropped";

    const auto uris = juce::StringArray::fromLines (target.getDroppedUris().trim());
    ASSERT_EQ (uris.size(), 1) << target.getDroppedUris();
    EXPECT_EQ (juce::URL (uris[0]).getLocalFile(), file) << uris[0];
}

TEST (FileDragOnX11, NoDragBeginsWithoutAButtonHeldWithoutADisplayOrForAPathThatIsNotAbsolute)
{
    olvanto::test::ScratchFolder scratch;
    const auto file = scratch.file ("export.mid");
    file.replaceWithText ("MThd");

    DragPageWindow page (file);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return page.pageShown(); }, 30'000));
    WebBrowserComponent headless (Options {}, WebBrowserComponent::Headless {});

    juce::StringArray outcomes;
    const auto keep = [&outcomes] (const juce::String& error) { outcomes.add (error); };
    vorn::web::dragFileToHost (*page.view, file.getFullPathName(), keep); // no button is held
    vorn::web::dragFileToHost (*page.view, "relative.mid", keep);
    vorn::web::dragFileToHost (*page.view, {}, keep);
    vorn::web::dragFileToHost (headless, file.getFullPathName(), keep);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return outcomes.size() == 4; }));
    for (const auto& error : outcomes)
        EXPECT_TRUE (error.isNotEmpty());
    EXPECT_EQ (outcomes.indexOf ("no file to drag"), 0) << outcomes.joinIntoString (" | ");
    EXPECT_EQ (outcomes.indexOf ("no file to drag", false, 1), 1);
}
