#pragma once

#include "tools/host/EditorSession.h"

#include <istream>
#include <ostream>

namespace olvanto::host
{
/** Runs an editor session driven by commands, one a line on `in`, each answered with one line on `out`,
    while a thread plays the plug-in in real time (the request's input, tempo and transport; its time
    limits, cycles and picture are not used). Lets a test act as the host around an open editor:

        open            opens the editor, in a window when there is a display: "opened <w> <h> <root>", the
                        root being what the editor wrote to the file OLVANTO_EDITOR_ROOT_FILE names, or "-"
        close           closes the editor as a host closing its window does: "closed"
        set <id> <v>    sets the parameter to a plain value as host automation does: "ok" or "error <why>"
        get <id>        the parameter as the host reads it: "value <id> <plain> <text>"
        heard <id>      what the plug-in told the host of the parameter since the session began:
                        "heard <id> <changes> <gesture begins> <gesture ends>"

    Anything else is answered "unknown <line>". The session ends, closing the editor and the plug-in, when
    `in` ends. Answers the process's exit code (0, or 1 when the plug-in does not load, with the error on
    `out` as "error <why>"). Message thread; runs the message loop until the session ends. */
int runEditorCommands (const EditorRequest& request, std::istream& in, std::ostream& out);
} // namespace olvanto::host
