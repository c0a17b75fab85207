#pragma once

#include "web/themes/ThemeContext.h"

namespace vorn::web
{
/** Settings name of the maker's drum plug-in, whose settings file is the last place a theme setting is looked
    for (it chose themes before the maker-wide file held them). */
inline constexpr const char* drumPluginSettingsName = "Ritmo";

/** Looks a theme setting ("themeFile" or "theme") up in the maker-wide settings file, then the product's, then
    the drum plug-in's: the first file that holds the key decides, whatever its value. False only when none of
    them holds it. Message thread. */
bool loadThemeSetting (const ThemeContext& context, const juce::String& key, juce::var& value);

/** Dark mode: the "theme" setting found first is exactly "dark"; with no "theme" setting anywhere, the system's
    dark mode. Message thread. */
bool isDarkMode (const ThemeContext& context);
} // namespace vorn::web
