#include "web/native/HostKeyForwarding.h"

namespace vorn::web
{
namespace
{
// Windows virtual-key codes, whatever the platform: the window-system layer maps them to its own keys.
constexpr std::uint32_t tabKey = 9;
constexpr std::uint32_t enterKey = 13;
constexpr std::uint32_t escapeKey = 27;
constexpr std::uint32_t spaceKey = 32;

constexpr std::uint32_t pressBits = 0x1u;          // repeat count 1
constexpr std::uint32_t releaseBits = 0xC0000001u; // repeat count 1, key was down, key is going up
constexpr int scanCodeShift = 16;
} // namespace

std::uint32_t virtualKeyCodeForKeyName (const juce::String& keyName)
{
    if (keyName == "Enter" || keyName == "Return")
        return enterKey;
    if (keyName == "Escape")
        return escapeKey;
    if (keyName == "Tab")
        return tabKey;

    if (keyName.length() == 1)
    {
        const auto upper = juce::CharacterFunctions::toUpperCase (keyName[0]);
        if ((upper >= 'A' && upper <= 'Z') || (upper >= '0' && upper <= '9'))
            return static_cast<std::uint32_t> (upper);
    }

    return spaceKey;
}

std::uint32_t keyMessageData (std::uint32_t scanCode, bool down)
{
    return (scanCode << scanCodeShift) | (down ? pressBits : releaseBits);
}

void forwardKeyFromWindow (vorn::keys::NativeWindow editorWindow, const juce::String& keyName, bool down,
                           vorn::keys::KeyPostingSystem& system)
{
    if (editorWindow == 0)
        return;

    auto outermost = editorWindow;
    for (auto parent = system.getParent (outermost); parent != 0; parent = system.getParent (outermost))
        outermost = parent;

    // A host's plug-in window is often a separate top-level window that the host's main window owns;
    // the host's shortcuts live in the owner.
    const auto owner = system.getOwner (outermost);
    const auto target = owner != 0 ? owner : outermost;

    const auto virtualKey = virtualKeyCodeForKeyName (keyName);
    const auto data = keyMessageData (system.mapVirtualKeyToScanCode (virtualKey), down);
    system.postKeyMessage (target, down, virtualKey, data);
}

namespace
{
/** The window of the component's top-level component, 0 when it is not on the desktop or has none. */
vorn::keys::NativeWindow nativeWindowOf (juce::Component& component)
{
    auto* topLevel = component.getTopLevelComponent();
    if (topLevel == nullptr || ! topLevel->isOnDesktop())
        return 0;

    auto* peer = topLevel->getPeer();
    return peer == nullptr ? 0 : reinterpret_cast<vorn::keys::NativeWindow> (peer->getNativeHandle());
}
} // namespace

void forwardKeyToHost (juce::Component& editorComponent, const juce::String& keyName, bool down,
                       vorn::keys::KeyPostingSystem& system)
{
    forwardKeyFromWindow (nativeWindowOf (editorComponent), keyName, down, system);
}

void forwardKeyToHost (juce::Component& editorComponent, const juce::String& keyName, bool down)
{
    // Only an editor with a window of its own opens a connection to the window system.
    const auto window = nativeWindowOf (editorComponent);
    if (window == 0)
        return;

    if (auto system = vorn::keys::createPlatformKeyPostingSystem())
        forwardKeyFromWindow (window, keyName, down, *system);
}
} // namespace vorn::web
