#include "platform/keys/X11KeyPostingSystem.h"

// Xlib only: its macros (None, Bool, Status) clash with the framework's names, so no JUCE header here.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace vorn::keys
{
namespace
{
/*  Xlib's default error handler ends the process. A window that went away between two calls (the host
    closed it) must not take the host down, so while one of our requests is in flight the errors of our
    own connection are only noted; those of other connections (the host's) still go to the handler that
    was there before. The handler is process-wide; it is swapped on the message thread, where the
    framework makes its own X calls too, and put back at once. */
Display* trappedDisplay = nullptr;
XErrorHandler previousHandler = nullptr;
int errorsSeen = 0;

int noteError (Display* display, XErrorEvent* event)
{
    if (display == trappedDisplay)
    {
        ++errorsSeen;
        return 0;
    }
    return previousHandler != nullptr ? previousHandler (display, event) : 0;
}

class ScopedErrorTrap
{
public:
    explicit ScopedErrorTrap (Display* d) : display (d), before (errorsSeen)
    {
        trappedDisplay = display;
        previous = XSetErrorHandler (noteError);
        previousHandler = previous;
    }

    ~ScopedErrorTrap()
    {
        XSync (display, False);
        XSetErrorHandler (previous);
        trappedDisplay = nullptr;
        previousHandler = nullptr;
    }

    /** Waits for the server to answer everything sent so far and tells whether any of it failed. */
    bool failed()
    {
        XSync (display, False);
        return errorsSeen != before;
    }

private:
    Display* display;
    XErrorHandler previous = nullptr;
    int before;

    ScopedErrorTrap (const ScopedErrorTrap&) = delete;
    ScopedErrorTrap& operator= (const ScopedErrorTrap&) = delete;
};

KeySym keySymForVirtualKey (std::uint32_t virtualKey)
{
    constexpr std::uint32_t tab = 9, enter = 13, escape = 27, space = 32;

    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return XK_a + (virtualKey - 'A'); // a letter key's code is the same for both cases
    if (virtualKey >= '0' && virtualKey <= '9')
        return XK_0 + (virtualKey - '0');

    switch (virtualKey)
    {
        case tab: return XK_Tab;
        case enter: return XK_Return;
        case escape: return XK_Escape;
        case space: return XK_space;
        default: return NoSymbol;
    }
}
} // namespace

struct X11KeyPostingSystem::Connection
{
    explicit Connection (Display* d) : display (d) {}
    ~Connection() { XCloseDisplay (display); }

    /** Whether the window carries WM_STATE, the mark a window manager leaves on the top-level windows of
        applications (their parents are then the manager's frames, not part of the application). */
    bool isManagedTopLevel (Window window)
    {
        const auto wmState = XInternAtom (display, "WM_STATE", True);
        if (wmState == None)
            return false;

        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        const auto status = XGetWindowProperty (display, window, wmState, 0, 0, False, AnyPropertyType, &type, &format,
                                                &count, &remaining, &data);
        if (data != nullptr)
            XFree (data);
        return status == Success && type != None;
    }

    Display* const display;
};

X11KeyPostingSystem::X11KeyPostingSystem (const char* displayName)
{
    if (auto* display = XOpenDisplay (displayName))
        connection = std::make_unique<Connection> (display);
}

X11KeyPostingSystem::~X11KeyPostingSystem() = default;

bool X11KeyPostingSystem::isConnected() const noexcept
{
    return connection != nullptr;
}

NativeWindow X11KeyPostingSystem::getParent (NativeWindow window)
{
    if (connection == nullptr || window == 0)
        return 0;

    auto* display = connection->display;
    ScopedErrorTrap trap (display);
    Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    const auto ok = XQueryTree (display, static_cast<Window> (window), &root, &parent, &children, &count);
    if (children != nullptr)
        XFree (children);

    if (ok == 0 || trap.failed() || parent == None || parent == root)
        return 0;

    // Under a window manager an application's top-level window sits in the manager's frame: the
    // application's own outermost window is the one the manager marked, not the frame around it.
    if (connection->isManagedTopLevel (static_cast<Window> (window)))
        return 0;

    return static_cast<NativeWindow> (parent);
}

NativeWindow X11KeyPostingSystem::getOwner (NativeWindow window)
{
    if (connection == nullptr || window == 0)
        return 0;

    auto* display = connection->display;
    ScopedErrorTrap trap (display);
    Window owner = None;
    const auto ok = XGetTransientForHint (display, static_cast<Window> (window), &owner);

    if (ok == 0 || trap.failed() || owner == None || owner == DefaultRootWindow (display))
        return 0;

    return static_cast<NativeWindow> (owner);
}

std::uint32_t X11KeyPostingSystem::mapVirtualKeyToScanCode (std::uint32_t virtualKey)
{
    if (connection == nullptr)
        return 0;

    const auto keySym = keySymForVirtualKey (virtualKey);
    return keySym == NoSymbol ? 0 : XKeysymToKeycode (connection->display, keySym);
}

bool X11KeyPostingSystem::postKeyMessage (NativeWindow target, bool down, std::uint32_t, std::uint32_t keyData)
{
    // X key codes run from 8 to 255: they fit the scan-code byte of the key data whole.
    const auto keyCode = (keyData >> 16) & 0xffu;

    if (connection == nullptr || target == 0 || keyCode == 0)
        return false;

    auto* display = connection->display;
    ScopedErrorTrap trap (display);

    XKeyEvent event {};
    event.type = down ? KeyPress : KeyRelease;
    event.display = display;
    event.window = static_cast<Window> (target);
    event.root = DefaultRootWindow (display);
    event.subwindow = None;
    event.time = CurrentTime;
    event.same_screen = True;
    event.keycode = keyCode;

    auto xEvent = XEvent {};
    xEvent.xkey = event;
    const auto sent = XSendEvent (display, event.window, True, down ? KeyPressMask : KeyReleaseMask, &xEvent);
    return sent != 0 && ! trap.failed();
}

std::unique_ptr<KeyPostingSystem> createPlatformKeyPostingSystem()
{
    auto system = std::make_unique<X11KeyPostingSystem>();
    if (! system->isConnected())
        return nullptr;
    return system;
}
} // namespace vorn::keys
