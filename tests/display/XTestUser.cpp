/*
 * Turns TrueColor pixel values into colours and plays a pointer and button to the X server through
 * XTest. The connection may be null after construction, and the input methods need it non-null.
 */
#include "tests/display/XTestUser.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace olvanto::test
{
juce::Colour colourOfScreenPixel (unsigned long pixel)
{
    // One byte a channel, red highest: 0x2050a0 gives red 0x20, green 0x50 and blue 0xa0.
    return juce::Colour ((juce::uint8) ((pixel >> 16) & 0xff), (juce::uint8) ((pixel >> 8) & 0xff),
                         (juce::uint8) (pixel & 0xff));
}

XTestUser::XTestUser() : display (XOpenDisplay (nullptr)) {}

XTestUser::~XTestUser()
{
    if (display != nullptr)
        XCloseDisplay (display);
}

void XTestUser::moveTo (juce::Point<int> screenPosition)
{
    XTestFakeMotionEvent (display, -1, screenPosition.x, screenPosition.y, CurrentTime);
    XFlush (display);
}

void XTestUser::button (bool down)
{
    XTestFakeButtonEvent (display, 1, down ? True : False, CurrentTime);
    XFlush (display);
}

void XTestUser::click (juce::Point<int> screenPosition)
{
    XTestFakeMotionEvent (display, -1, screenPosition.x, screenPosition.y, CurrentTime);
    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    XTestFakeButtonEvent (display, 1, False, CurrentTime);
    // Unlike XFlush, which only sends the requests, this waits until the server has processed
    // them.
    XSync (display, False);
}
} // namespace olvanto::test
