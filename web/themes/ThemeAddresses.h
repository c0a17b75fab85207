#pragma once

#include "web/themes/ThemeContext.h"
#include "web/themes/ThemeEntry.h"

/*  The addresses of a theme's stylesheets as the page sees them. The page is served from the resource root, so
    the compiled-in stylesheets sit beside it and the files of the theme folders below "themes/".
*/
namespace vorn::web
{
/** The address of a theme's stylesheet: "studio.css" for the built-in theme, else "themes/" followed by its
    escaped file name. Any thread. */
juce::String getThemeHref (const ThemeEntry& theme);

/** The address of a theme's layout stylesheet for this product: empty for a product-specific theme (which brings
    its own layout), "themes/" followed by the escaped layout file name when the theme has one, else the
    compiled-in layout, layoutId + ".css". Any thread. */
juce::String getLayoutHref (const ThemeContext& context, const ThemeEntry& theme);

/** A file name as one segment of an address: each UTF-8 byte other than an ASCII letter, a digit or one of
    "_-.~()" becomes "%" and two upper-case hexadecimal digits. Any thread. */
juce::String escapeThemeFileName (const juce::String& fileName);
} // namespace vorn::web
