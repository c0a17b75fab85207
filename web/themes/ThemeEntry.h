#pragma once

#include <juce_core/juce_core.h>

namespace vorn::web
{
/** One theme of the theme list. */
struct ThemeEntry
{
    /** File name of the theme stylesheet, without folder; empty for the built-in theme. */
    juce::String file;
    /** The name shown to the user. */
    juce::String name;
    /** File name of the theme's layout stylesheet for this product; empty when it has none. */
    juce::String layout;
    /** Found in the product's own theme folder. */
    bool productSpecific = false;
};

/** The theme compiled into the plug-in ("studio.css"): no file, the name "Studio", no layout. Any thread. */
ThemeEntry getBuiltInTheme();
} // namespace vorn::web
