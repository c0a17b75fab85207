#include "tools/host/XlibSetup.h"

#include <X11/Xlib.h>

#include <atomic>

namespace olvanto::host
{
namespace
{
std::atomic<int> errorsNoted { 0 };

int noteError (Display*, XErrorEvent*)
{
    // A failed request is the requester's to notice; the session goes on, as it would in a desktop host.
    ++errorsNoted;
    return 0;
}
} // namespace

void prepareXlibForPlugins()
{
    XInitThreads();
    XSetErrorHandler (noteError);
}

int getXErrorsNoted() noexcept
{
    return errorsNoted.load();
}
} // namespace olvanto::host
