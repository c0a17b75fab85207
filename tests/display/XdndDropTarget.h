#pragma once

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <mutex>
#include <thread>

struct _XDisplay;

namespace olvanto::test
{
/** A window that takes "text/uri-list" drops over XDND, as a host's track does: it accepts every drag that
    offers that type, and on a drop asks for the data and keeps what it got. Its own X connection and a thread
    of its own answer the protocol, so the test's message thread stays free. */
class XdndDropTarget
{
public:
    /** Opens a window at `area` (screen coordinates) on DISPLAY. */
    explicit XdndDropTarget (juce::Rectangle<int> area);
    ~XdndDropTarget();

    bool isOpen() const noexcept { return window != 0; }

    /** The text/uri-list of the last drop, empty before one. Any thread. */
    juce::String getDroppedUris() const;

    /** How many drags have entered the window. Any thread. */
    int getEnters() const noexcept { return enters.load(); }

    XdndDropTarget (const XdndDropTarget&) = delete;
    XdndDropTarget& operator= (const XdndDropTarget&) = delete;

private:
    void run();
    void handleClientMessage (const void* clientMessageEvent);
    void handleSelection (const void* selectionEvent);
    void sendToSource (unsigned long type, long data1, long data2);

    // Xlib's types by their underlying ones: its macros stay out of the files that include this one.
    using Window = unsigned long;
    using Atom = unsigned long;

    ::_XDisplay* display = nullptr;
    Window window = 0;
    Window source = 0;
    Atom xdndAware {}, xdndEnter {}, xdndPosition {}, xdndStatus {}, xdndDrop {}, xdndFinished {}, xdndLeave {},
        xdndSelection {}, xdndActionCopy {}, uriList {}, received {};
    int wakeRead = -1, wakeWrite = -1;
    std::atomic<int> enters { 0 };
    mutable std::mutex lock;
    juce::String dropped;
    std::thread thread;
};
} // namespace olvanto::test
