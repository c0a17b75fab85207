#include "platform/webview/DisplayAvailability.h"

#include <cstdlib>

#include <X11/Xlib.h>

namespace vorn::webview
{
bool hasDisplayToShowOn()
{
    // Where the framework looks for its X server: DISPLAY, else ":0.0". A connection of our own asks
    // without touching the framework's.
    const auto* name = std::getenv ("DISPLAY");
    auto* display = XOpenDisplay (name != nullptr && *name != '\0' ? name : ":0.0");
    if (display == nullptr)
        return false;
    XCloseDisplay (display);
    return true;
}
} // namespace vorn::webview
