/*
 * Plays the receiving side of an XDND drag on a window of its own. The constructor sets up the
 * window and its atoms, then starts a thread that runs run() and from there on is the one using
 * the connection, until the destructor has joined it. Client messages from the drag source set
 * `source` and are answered through sendToSource(); a drop asks for the selection, whose arrival
 * leads to handleSelection(). Only the dropped text and the enter count are shared with other
 * threads, the first under `lock`, the second as an atomic.
 */
#include "tests/display/XdndDropTarget.h"

#include <X11/Xlib.h>

#include <X11/Xatom.h>

#include <poll.h>
#include <unistd.h>

namespace olvanto::test
{
namespace
{
constexpr long xdndVersion = 5;
} // namespace

XdndDropTarget::XdndDropTarget (juce::Rectangle<int> area)
{
    display = XOpenDisplay (nullptr);
    // Without a server no thread starts and `window` stays 0, so isOpen() answers false.
    if (display == nullptr)
        return;

    const auto intern = [this] (const char* name) { return XInternAtom (display, name, False); };
    xdndAware = intern ("XdndAware");
    xdndEnter = intern ("XdndEnter");
    xdndPosition = intern ("XdndPosition");
    xdndStatus = intern ("XdndStatus");
    xdndDrop = intern ("XdndDrop");
    xdndFinished = intern ("XdndFinished");
    xdndLeave = intern ("XdndLeave");
    xdndSelection = intern ("XdndSelection");
    xdndActionCopy = intern ("XdndActionCopy");
    uriList = intern ("text/uri-list");
    received = intern ("OLVANTO_TEST_DROP");

    XSetWindowAttributes attributes {};
    attributes.background_pixel = 0x2050a0;
    attributes.override_redirect = True; // where the test puts it, whatever the window manager thinks
    attributes.event_mask = PropertyChangeMask;
    window = XCreateWindow (display, DefaultRootWindow (display), area.getX(), area.getY(), (unsigned) area.getWidth(),
                            (unsigned) area.getHeight(), 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWBackPixel | CWOverrideRedirect | CWEventMask, &attributes);
    // Xlib takes format 32 data as an array of long, even where a long has 64 bits.
    const long version = xdndVersion;
    XChangeProperty (display, window, xdndAware, XA_ATOM, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (&version), 1);
    XMapRaised (display, window);
    // The server has handled the window's creation and mapping before the constructor returns.
    XSync (display, False);

    int pipeEnds[2];
    if (::pipe (pipeEnds) == 0)
    {
        wakeRead = pipeEnds[0];
        wakeWrite = pipeEnds[1];
    }
    thread = std::thread ([this] { run(); });
}

XdndDropTarget::~XdndDropTarget()
{
    if (thread.joinable())
    {
        // poll() in run() waits without a timeout, so this byte is what ends the thread; the pipe
        // and the connection are closed only after the join, as the thread uses both.
        [[maybe_unused]] const auto written = ::write (wakeWrite, "x", 1);
        thread.join();
    }
    if (wakeRead >= 0)
    {
        ::close (wakeRead);
        ::close (wakeWrite);
    }
    if (display != nullptr)
    {
        if (window != 0)
            XDestroyWindow (display, window);
        XCloseDisplay (display);
    }
}

juce::String XdndDropTarget::getDroppedUris() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return dropped;
}

void XdndDropTarget::run()
{
    pollfd watches[] = { { ConnectionNumber (display), POLLIN, 0 }, { wakeRead, POLLIN, 0 } };
    for (;;)
    {
        // Xlib may already have read events into its own queue, where poll() on the socket would
        // not see them, so the queue is emptied before each wait.
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
            if (event.type == ClientMessage)
                handleClientMessage (&event.xclient);
            else if (event.type == SelectionNotify)
                handleSelection (&event.xselection);
        }
        if (::poll (watches, 2, -1) < 0 || (watches[1].revents & POLLIN) != 0)
            return;
    }
}

// Both replies share this layout: data1 is the accepted flag in l[1], data2 the action in l[4]. In
// a status, l[2] and l[3] are the rectangle, left empty here.
void XdndDropTarget::sendToSource (unsigned long type, long data1, long data2)
{
    XEvent reply {};
    reply.xclient.type = ClientMessage;
    reply.xclient.display = display;
    reply.xclient.window = source;
    reply.xclient.message_type = type;
    reply.xclient.format = 32;
    reply.xclient.data.l[0] = (long) window;
    reply.xclient.data.l[1] = data1;
    reply.xclient.data.l[2] = 0;
    reply.xclient.data.l[3] = 0;
    reply.xclient.data.l[4] = data2;
    // With an empty event mask the server delivers the event to the client that created the source
    // window.
    XSendEvent (display, source, False, NoEventMask, &reply);
    XFlush (display);
}

void XdndDropTarget::handleClientMessage (const void* clientMessageEvent)
{
    const auto& event = *static_cast<const XClientMessageEvent*> (clientMessageEvent);
    if (event.message_type == xdndEnter)
    {
        source = (Window) event.data.l[0];
        ++enters;
    }
    else if (event.message_type == xdndPosition)
    {
        source = (Window) event.data.l[0];
        // Accepts, wants no further positions in a rectangle, and copies.
        sendToSource (xdndStatus, 1, (long) xdndActionCopy);
    }
    else if (event.message_type == xdndDrop)
    {
        source = (Window) event.data.l[0];
        // Returns before the data is there: the source writes it to the `received` property of
        // this window, and a SelectionNotify then reaches run(). The time is the one the drop
        // message carries.
        XConvertSelection (display, xdndSelection, uriList, received, window, (Time) event.data.l[2]);
        XFlush (display);
    }
    else if (event.message_type == xdndLeave)
    {
        source = 0;
    }
}

void XdndDropTarget::handleSelection (const void* selectionEvent)
{
    const auto& event = *static_cast<const XSelectionEvent*> (selectionEvent);
    // The source could not convert the data: it is told that the drop failed, and the text of an
    // earlier drop stays.
    if (event.property == None)
    {
        sendToSource (xdndFinished, 0, None);
        return;
    }

    Atom type {};
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so one read takes up to 262144 bytes. True deletes the
    // property once it is read to its end.
    if (XGetWindowProperty (display, window, received, 0, 65536, True, AnyPropertyType, &type, &format, &items, &left,
                            &data)
            == Success
        && data != nullptr)
    {
        const std::lock_guard<std::mutex> guard (lock);
        dropped = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) items);
        XFree (data);
    }
    // Sent after the text is stored, so whoever sees the drag finish can already read it.
    sendToSource (xdndFinished, 1, (long) xdndActionCopy);
}
} // namespace olvanto::test
