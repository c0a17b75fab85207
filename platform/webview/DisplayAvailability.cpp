// The framework's X11 declarations are only visible with this switch, set before its header is first seen
// in this file (which therefore includes nothing else of ours before it).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/webview/DisplayAvailability.h"

namespace vorn::webview
{
bool hasDisplayToShowOn()
{
   #if JUCE_LINUX
    return juce::XWindowSystem::getInstance()->isX11Available();
   #else
    return true;
   #endif
}
} // namespace vorn::webview
