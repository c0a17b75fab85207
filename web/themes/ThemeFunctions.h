#pragma once

#include "platform/webview/WebViewOptions.h"
#include "web/themes/ThemeContext.h"
#include "web/themes/ThemeEntry.h"

#include <functional>

namespace vorn::web
{
/** A theme as the page's theme list holds it: an object with "file", "name", "href" (its stylesheet's address)
    and "layout" (its layout's address, empty for a product-specific theme), in that order. Message thread. */
juce::var themeToVar (const ThemeContext& context, const ThemeEntry& theme);

/** The options with the page's theme functions added, in this order:
    - "getThemes": answers {"themes": the theme list as themeToVar objects, "selected": the current theme's file};
    - "selectTheme" (file name): stores the name, as it came, as the maker-wide "themeFile", calls changed (when
      given) whether or not that worked, and answers a result object ("Could not save the theme");
    - "setDarkMode" (bool): stores "dark" or "light" (also with no argument) as the maker-wide "theme" and answers
      a result object ("Could not save dark mode").
    The functions refer to context, which must outlive any web view built from the options; each answers before it
    returns. Message thread. */
webview::Options withThemeFunctions (const ThemeContext& context, const webview::Options& options,
                                     std::function<void()> changed);
} // namespace vorn::web
