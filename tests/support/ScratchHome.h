#pragma once

#include "tests/support/ScratchFolder.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace olvanto::test
{
/** A scratch folder that stands in for the user's home folder while it lives: HOME points at it, so the
    framework's user folders (~/.config among them) lie inside it and a test never touches the real user's
    files. HOME is set back at the end. Message thread; one at a time. */
struct ScratchHome : ScratchFolder
{
    ScratchHome()
    {
        if (const char* home = std::getenv ("HOME"))
            previousHome = home;
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScratchHome()
    {
        if (previousHome)
            ::setenv ("HOME", previousHome->c_str(), 1);
        else
            ::unsetenv ("HOME");
    }

    /** The maker's settings folder below this home. */
    juce::File makerFolder() const { return folder.getChildFile (".config/Vorn"); }

    std::optional<std::string> previousHome;
};
} // namespace olvanto::test
