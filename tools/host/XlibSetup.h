#pragma once

namespace olvanto::host
{
/** Readies Xlib for plug-ins as a desktop host does before it loads any: thread support (a plug-in's
    framework may talk to the X server from a thread of its own until the host's run loop takes over),
    and an error handler that notes an error and carries on, in place of Xlib's default, which ends the
    process (a plug-in asking for a window-manager property that a bare X server has never named is
    enough). Call first in main, before any other X call; does nothing without a display. Main thread. */
void prepareXlibForPlugins();

/** How many X errors the handler has noted so far. Any thread. */
int getXErrorsNoted() noexcept;
} // namespace olvanto::host
