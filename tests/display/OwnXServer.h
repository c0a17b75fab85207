#pragma once

#include <string>

#include <sys/types.h>

namespace olvanto::test
{
/** An X server of the tests' own (Xvfb on a display number it picks itself), started before the
    framework opens its display and stopped at the end; DISPLAY names it, and HOME and the XDG folders
    point at a scratch folder, so window tests need no display and touch no user's files. */
class OwnXServer
{
public:
    OwnXServer();
    ~OwnXServer();

    /** Whether the server is up and DISPLAY names it. */
    bool isRunning() const noexcept { return serverProcess > 0; }

    OwnXServer (const OwnXServer&) = delete;
    OwnXServer& operator= (const OwnXServer&) = delete;

private:
    pid_t serverProcess = -1;
    std::string scratchHome;
};
} // namespace olvanto::test
