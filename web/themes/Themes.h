#pragma once

#include "web/themes/ThemeContext.h"
#include "web/themes/ThemeEntry.h"

#include <vector>

/*  Themes on disk: stylesheets in the theme folders that restyle the page of every plug-in of the maker. Nothing
    is cached: every call lists the folders and reads the stylesheets and settings anew, so a theme added,
    removed or edited is seen by the next call.
*/
namespace vorn::web
{
/** The file is a theme stylesheet by its name: its extension is "css" in any case and its name without the
    extension holds no "." (so a layout stylesheet, "Theme.layout.css", never is). Any thread. */
bool isThemeFile (const juce::File& file);

/** The entry of a theme stylesheet found in a folder with the given productSpecific flag: its display name is
    its "theme" annotation, else its file name without extension; a shared theme's layout is
    "<base name>.<layoutId>.css" when a shared theme folder holds it. Message thread. */
ThemeEntry readThemeEntry (const ThemeContext& context, const juce::File& file, bool productSpecific);

/** Orders the theme list: the display names compared without regard to case (both upper-cased, character by
    character); negative, zero or positive. Any thread. */
int compareThemeNames (const ThemeEntry& a, const ThemeEntry& b);

/** The theme list: the built-in theme first, then every theme stylesheet of the theme folders sorted by name,
    a file name taken (in any case) by an earlier folder hiding the same name in a later one. Message thread. */
std::vector<ThemeEntry> findThemes (const ThemeContext& context);

/** The theme the "themeFile" setting chooses, when it names a theme stylesheet that a theme folder holds; in
    every other case the built-in theme. Message thread. */
ThemeEntry getCurrentTheme (const ThemeContext& context);
} // namespace vorn::web
