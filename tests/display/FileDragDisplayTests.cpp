#include "tests/support/MessagePump.h"
#include "tests/support/ScratchFolder.h"
#include "web/FileDragToHost.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace
{
/** An editor stand-in that starts dragging the file out when the mouse goes down on it, as the page's
    drag handle does. */
class DragSource : public juce::Component
{
public:
    explicit DragSource (juce::String pathToDrag) : path (std::move (pathToDrag)) {}

    void mouseDown (const juce::MouseEvent&) override
    {
        vorn::web::dragFileToHost (path);
        ++dragsStarted; // dragFileToHost has returned
    }

    const juce::String path;
    int dragsStarted = 0;
};

/** The pointer as a user moves it, through the XTest extension on a connection of the test's own. */
class TestPointer
{
public:
    ~TestPointer() { XCloseDisplay (display); }

    void moveTo (juce::Point<int> screenPosition)
    {
        XTestFakeMotionEvent (display, -1, screenPosition.x, screenPosition.y, CurrentTime);
        XFlush (display);
    }

    void button (bool down)
    {
        XTestFakeButtonEvent (display, 1, down ? True : False, CurrentTime);
        XFlush (display);
    }

    /** Whether some client holds the pointer grabbed (the system drag does while it runs). */
    bool isGrabbedElsewhere()
    {
        const auto result = XGrabPointer (display, DefaultRootWindow (display), False, ButtonPressMask, GrabModeAsync,
                                          GrabModeAsync, None, None, CurrentTime);
        if (result == GrabSuccess)
            XUngrabPointer (display, CurrentTime);
        XSync (display, False);
        return result == AlreadyGrabbed;
    }

    Display* const display = XOpenDisplay (nullptr);
};
} // namespace

TEST (FileDragOnX11, ADragThatNoTargetTakesReturnsAtOnceAndEndsWithTheButton)
{
    olvanto::test::ScratchFolder scratch;
    const auto file = scratch.file ("export.mid");
    file.replaceWithText ("MThd");

    TestPointer pointer;
    ASSERT_NE (pointer.display, nullptr);

    DragSource source (file.getFullPathName());
    source.setBounds (100, 100, 200, 100);
    source.addToDesktop (0);
    source.setVisible (true);
    // The window may not be mapped yet when the pointer first arrives: keep nudging it until it is seen.
    const auto centre = source.getScreenBounds().getCentre();
    int nudges = 0;
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            pointer.moveTo (centre.translated (++nudges % 2, 0));
            return source.isMouseOver();
        }));

    pointer.button (true);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return source.dragsStarted == 1; }));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return pointer.isGrabbedElsewhere(); })) << "the system drag did not start";

    // Dropped on the bare desktop, where no window takes files.
    pointer.moveTo ({ 900, 800 });
    pointer.button (false);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! pointer.isGrabbedElsewhere(); })) << "the drag did not end";
    EXPECT_TRUE (file.existsAsFile());
}

TEST (FileDragOnX11, NoDragStartsWithoutAButtonHeldOrForAPathThatIsNotAbsolute)
{
    TestPointer pointer;
    ASSERT_NE (pointer.display, nullptr);

    vorn::web::dragFileToHost ("/tmp/some.mid");
    vorn::web::dragFileToHost ("relative.mid");
    vorn::web::dragFileToHost ({});
    pumpMessagesFor (50);
    EXPECT_FALSE (pointer.isGrabbedElsewhere());
}
