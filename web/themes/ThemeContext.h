#pragma once

#include <juce_core/juce_core.h>

#include <utility>

namespace vorn::web
{
/** What every theme operation needs to know of the product it serves. Built once by the editor and kept for as
    long as its web view lives; read on the message thread. */
struct ThemeContext
{
    /** The fields in order layout identifier, product name, the maker-wide settings name (empty), and the
        product's settings name (its name). */
    ThemeContext (juce::String layout, juce::String product)
        : layoutId (std::move (layout)), productName (product), productSettingsName (std::move (product))
    {
    }

    /** The product's layout identifier: its built-in layout is layoutId + ".css", a theme's layout for it
        base name + "." + layoutId + ".css". */
    juce::String layoutId;
    /** The product's name. */
    juce::String productName;
    /** Settings name of the maker-wide settings and theme folder: the maker folder itself. */
    juce::String sharedSettingsName;
    /** Settings name of the product's own settings and theme folder. */
    juce::String productSettingsName;
    /** The folder of the themes installed with the plug-in. Empty (the product's case) stands for the folder
        beside the plug-in file, named after it with "_Themes"; tests point it at a scratch folder. */
    juce::File installedThemeFolder;
};
} // namespace vorn::web
