/*
 * Names the program's file in the plug-in's "_Display" sibling folder, without checking that it
 * exists.
 */
#include "platform/webview/DisplayProgram.h"

#include "platform/files/PluginSiblingFolder.h"

namespace vorn::webview
{
juce::File findDisplayProgram()
{
    return vorn::getPluginSiblingFolder ("_Display").getChildFile ("olvanto-display");
}
} // namespace vorn::webview
