#pragma once

#include "platform/webview/WebBrowserComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vorn::web
{
/** Starts the system's drag of that one file out of the editor's page (a copy, never a move), through the
    view's display, which carries the file's address to the drop target. The drag can only begin while a mouse
    button is held on the page. `outcome` is called once, on the message thread, with an empty text when the
    drag began, else why it did not; a path that is not absolute names no file and starts nothing. */
void dragFileToHost (vorn::webview::WebBrowserComponent& view, const juce::String& path,
                     vorn::webview::WebBrowserComponent::DragOutcome outcome);
} // namespace vorn::web
