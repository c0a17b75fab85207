#pragma once

#include "web/themes/ThemeContext.h"

namespace vorn::web
{
/** The page's text drawn in the current theme from its first frame: the first "_theme_" becomes "dark" or
    "light", the first href="studio.css" points at the current theme, and the first href="<layoutId>.css" at its
    layout, or becomes the bare word disabled when the theme brings its own layout. Case-sensitive; a piece the
    page lacks is left out. Reads the settings and the theme folders anew. Message thread. */
juce::String applyThemeToHtml (const ThemeContext& context, const juce::String& pageText);
} // namespace vorn::web
