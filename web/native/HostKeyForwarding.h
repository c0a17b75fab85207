#pragma once

#include "platform/keys/KeyPostingSystem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace vorn::web
{
/** The virtual-key code the host is sent for a key name from the page: 13 for "Enter" and "Return", 27
    for "Escape", 9 for "Tab", the upper-case code of a single letter or digit, 32 (space) for anything
    else. Names are compared exactly. Any thread. */
std::uint32_t virtualKeyCodeForKeyName (const juce::String& keyName);

/** The key-message word that goes with a key: the scan code in bits 16 and up, then 1 for a press or
    0xC0000001 (repeat count 1, previous-state and transition bits) for a release. Any thread. */
std::uint32_t keyMessageData (std::uint32_t scanCode, bool down);

/** Posts the key to the window that should hear it on behalf of editorWindow: the outermost window
    above it, or that window's owner when it has one. Nothing happens for window 0. Message thread. */
void forwardKeyFromWindow (vorn::keys::NativeWindow editorWindow, const juce::String& keyName, bool down,
                           vorn::keys::KeyPostingSystem& system);

/** Forwards a key pressed (down) or released in the page to the host's window, so that the host's own
    shortcuts keep working while the editor has the focus. Does nothing when the editor's top-level
    component has no window of its own. Message thread. */
void forwardKeyToHost (juce::Component& editorComponent, const juce::String& keyName, bool down,
                       vorn::keys::KeyPostingSystem& system);

/** forwardKeyToHost through this platform's window system; nothing when there is none. Message thread. */
void forwardKeyToHost (juce::Component& editorComponent, const juce::String& keyName, bool down);
} // namespace vorn::web
