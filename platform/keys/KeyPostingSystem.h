#pragma once

#include <cstdint>
#include <memory>

namespace vorn::keys
{
/** A native window as a number: an X window ID on Linux, a window handle elsewhere; 0 for none. */
using NativeWindow = std::uintptr_t;

/** The four window-system calls that forwarding a key to the host's window needs, kept apart from the
    steps that use them so that the steps can be checked with a recording implementation. Key codes are
    Windows virtual-key codes, whatever the platform; each implementation maps them to its own keys.
    Message thread only. */
class KeyPostingSystem
{
public:
    virtual ~KeyPostingSystem() = default;

    /** The window that contains this one, or 0 when it is a top-level window (or unknown). */
    virtual NativeWindow getParent (NativeWindow window) = 0;

    /** The window that owns this top-level window (on X11, the one it is transient for), or 0. */
    virtual NativeWindow getOwner (NativeWindow window) = 0;

    /** The platform's scan code (on X11, the key code) of a virtual-key code; 0 when it has none. */
    virtual std::uint32_t mapVirtualKeyToScanCode (std::uint32_t virtualKey) = 0;

    /** Queues a key press (down) or release for the window without waiting for it to be handled. keyData
        holds the scan code in bits 16 to 23 and the repeat and transition bits of a Windows key message.
        Answers whether the window system took it. */
    virtual bool postKeyMessage (NativeWindow target, bool down, std::uint32_t virtualKey, std::uint32_t keyData) = 0;
};

/** The window system this process runs on (on Linux, a connection of its own to the X server that
    DISPLAY names), or nullptr when there is none to reach. Message thread. */
std::unique_ptr<KeyPostingSystem> createPlatformKeyPostingSystem();
} // namespace vorn::keys
