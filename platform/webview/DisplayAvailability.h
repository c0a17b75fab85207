#pragma once

namespace vorn::webview
{
/** Whether the framework has a display to show windows on (on Linux: an X server it could connect to).
    Without one, a web view shows nothing rather than start a browser process that cannot run. Message
    thread. */
bool hasDisplayToShowOn();
} // namespace vorn::webview
