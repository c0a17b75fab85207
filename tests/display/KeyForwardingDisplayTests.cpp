#include "tests/support/MessagePump.h"
#include "web/native/HostKeyForwarding.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <poll.h>

#include <optional>

namespace
{
/** A host's window made with plain Xlib on a connection of the test's own, listening for keys. */
class TestHostWindow
{
public:
    /** A top-level window, or one inside the given window of another connection. */
    explicit TestHostWindow (Window parent = None)
    {
        if (display == nullptr)
            return;
        window = XCreateSimpleWindow (display, parent != None ? parent : DefaultRootWindow (display), 0, 0, 400, 300, 0,
                                      0, 0);
        XSelectInput (display, window, KeyPressMask | KeyReleaseMask);
        XStoreName (display, window, "Test host");
        XMapWindow (display, window);
        XSync (display, False);
    }

    ~TestHostWindow()
    {
        if (display == nullptr)
            return;
        XDestroyWindow (display, window);
        XCloseDisplay (display);
    }

    /** The next key event sent to this window, waiting up to the timeout while the framework's messages
        go on being delivered. */
    std::optional<XKeyEvent> nextKeyEvent (int timeoutMs = 5'000)
    {
        std::optional<XKeyEvent> key;
        pumpMessagesUntil (
            [&]
            {
                while (XPending (display) > 0)
                {
                    XEvent event;
                    XNextEvent (display, &event);
                    if ((event.type == KeyPress || event.type == KeyRelease) && event.xkey.window == window)
                    {
                        key = event.xkey;
                        return true;
                    }
                }
                pollfd ready { ConnectionNumber (display), POLLIN, 0 };
                poll (&ready, 1, 5);
                return false;
            },
            timeoutMs);
        return key;
    }

    unsigned int keyCodeOf (KeySym keySym) const { return XKeysymToKeycode (display, keySym); }

    /** Marks the other window as one this window owns (WM_TRANSIENT_FOR), as a host does with the
        windows of plug-in editors. */
    void ownWindow (Window owned)
    {
        XSetTransientForHint (display, owned, window);
        XSync (display, False);
    }

    /** Leaves WM_STATE on a window, as a window manager does on the application windows it frames. */
    void markAsManaged (Window managed)
    {
        const auto wmState = XInternAtom (display, "WM_STATE", False);
        const long normalState[] = { 1, static_cast<long> (None) };
        XChangeProperty (display, managed, wmState, wmState, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*> (normalState), 2);
        XSync (display, False);
    }

    Display* const display = XOpenDisplay (nullptr);
    Window window = None;
};

Window windowOf (juce::Component& component)
{
    return static_cast<Window> (reinterpret_cast<std::uintptr_t> (component.getPeer()->getNativeHandle()));
}
} // namespace

TEST (KeyForwardingOnX11, ASpaceReachesTheWindowThatOwnsTheEditorsWindow)
{
    TestHostWindow host;
    ASSERT_NE (host.display, nullptr);

    juce::Component editor;
    editor.setSize (200, 100);
    editor.addToDesktop (0);
    editor.setVisible (true);
    host.ownWindow (windowOf (editor));

    vorn::web::forwardKeyToHost (editor, "Space", true);
    vorn::web::forwardKeyToHost (editor, "Space", false);

    const auto press = host.nextKeyEvent();
    ASSERT_TRUE (press.has_value());
    EXPECT_EQ (press->type, KeyPress);
    EXPECT_EQ (press->keycode, host.keyCodeOf (XK_space));
    EXPECT_TRUE (press->send_event);

    const auto release = host.nextKeyEvent();
    ASSERT_TRUE (release.has_value());
    EXPECT_EQ (release->type, KeyRelease);
    EXPECT_EQ (release->keycode, host.keyCodeOf (XK_space));
}

TEST (KeyForwardingOnX11, AnEditorInsideTheHostsWindowSendsTheKeyToThatWindow)
{
    TestHostWindow host;
    ASSERT_NE (host.display, nullptr);

    juce::Component editor;
    editor.setSize (200, 100);
    editor.addToDesktop (0, reinterpret_cast<void*> (static_cast<std::uintptr_t> (host.window)));
    editor.setVisible (true);

    vorn::web::forwardKeyToHost (editor, "Escape", true);

    const auto press = host.nextKeyEvent();
    ASSERT_TRUE (press.has_value());
    EXPECT_EQ (press->type, KeyPress);
    EXPECT_EQ (press->keycode, host.keyCodeOf (XK_Escape));
}

TEST (KeyForwardingOnX11, AWindowThatIsGoneIsNoError)
{
    vorn::keys::NativeWindow goneWindow = 0;
    {
        TestHostWindow host;
        goneWindow = host.window;
    }

    // Xlib's own handler, which ends the process on any error, as in a host that sets none.
    struct DefaultErrorHandler
    {
        DefaultErrorHandler() : testsHandler (XSetErrorHandler (nullptr)) {}
        ~DefaultErrorHandler() { XSetErrorHandler (testsHandler); }
        const XErrorHandler testsHandler;
    } defaultHandler;

    auto system = vorn::keys::createPlatformKeyPostingSystem();
    ASSERT_NE (system, nullptr);
    EXPECT_EQ (system->getParent (goneWindow), 0u);
    EXPECT_EQ (system->getOwner (goneWindow), 0u);
    EXPECT_FALSE (system->postKeyMessage (goneWindow, true, 32, vorn::web::keyMessageData (65, true)));
}

TEST (KeyForwardingOnX11, UnderAWindowManagerTheKeyGoesToTheApplicationsWindowNotItsFrame)
{
    // The host's window inside a frame, marked by the manager; the editor inside the host's window.
    TestHostWindow frame;
    TestHostWindow host (frame.window);
    host.markAsManaged (host.window);

    juce::Component editor;
    editor.setSize (200, 100);
    editor.addToDesktop (0, reinterpret_cast<void*> (static_cast<std::uintptr_t> (host.window)));
    editor.setVisible (true);

    vorn::web::forwardKeyToHost (editor, "a", true);

    const auto press = host.nextKeyEvent();
    ASSERT_TRUE (press.has_value());
    EXPECT_EQ (press->keycode, host.keyCodeOf (XK_a));
    EXPECT_FALSE (frame.nextKeyEvent (100).has_value());
}

TEST (KeyForwardingOnX11, UnderAWindowManagerAFramedEditorWindowStillFindsItsOwner)
{
    TestHostWindow host;
    TestHostWindow frame;

    juce::Component editor;
    editor.setSize (200, 100);
    editor.addToDesktop (0);
    editor.setVisible (true);
    const auto editorWindow = windowOf (editor);
    XReparentWindow (frame.display, editorWindow, frame.window, 0, 0);
    frame.markAsManaged (editorWindow);
    host.ownWindow (editorWindow);

    vorn::web::forwardKeyToHost (editor, "Return", true);

    const auto press = host.nextKeyEvent();
    ASSERT_TRUE (press.has_value());
    EXPECT_EQ (press->keycode, host.keyCodeOf (XK_Return));
}
