#pragma once

#include "platform/keys/KeyPostingSystem.h"

#include <memory>

namespace vorn::keys
{
/** KeyPostingSystem on an X server: parents and owners come from the window tree and WM_TRANSIENT_FOR,
    keys are sent as synthetic KeyPress and KeyRelease events. It holds a connection of its own, so it
    works beside the framework's without sharing its state. Message thread only. */
class X11KeyPostingSystem : public KeyPostingSystem
{
public:
    /** Connects to the display of that name (nullptr: the one DISPLAY names); see isConnected. */
    explicit X11KeyPostingSystem (const char* displayName = nullptr);
    ~X11KeyPostingSystem() override;

    /** Whether the connection to the X server was made; without it every call answers 0 or false. */
    bool isConnected() const noexcept;

    NativeWindow getParent (NativeWindow window) override;
    NativeWindow getOwner (NativeWindow window) override;
    std::uint32_t mapVirtualKeyToScanCode (std::uint32_t virtualKey) override;
    bool postKeyMessage (NativeWindow target, bool down, std::uint32_t virtualKey, std::uint32_t keyData) override;

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};
} // namespace vorn::keys
