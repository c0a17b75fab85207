// GoogleTest main for the window tests: an X server of their own first, then the framework on the
// calling thread, which becomes the message thread.
#include "tests/display/OwnXServer.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdio>

namespace
{
/*  The framework leaves X errors to the host unless it is a standalone application, and Xlib's own
    handler ends the process. Without a window manager some of the atoms the framework sets on its
    windows do not exist, so, as a host does, errors are reported and the program goes on. */
int reportXError (Display* display, XErrorEvent* event)
{
    char text[256] = {};
    XGetErrorText (display, event->error_code, text, sizeof (text));
    std::fprintf (stderr, "X error (request %d): %s\n", event->request_code, text);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Listing the tests (ctest's discovery at build time) opens no window.
    if (::testing::GTEST_FLAG (list_tests))
        return RUN_ALL_TESTS();

    olvanto::test::OwnXServer server;
    if (! server.isRunning())
        return 1;

    XSetErrorHandler (reportXError);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
