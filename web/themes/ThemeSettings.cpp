/*
 * Reads theme settings through a chain of settings files, in which the first file holding the key
 * hides the later ones.
 */
#include "web/themes/ThemeSettings.h"

#include "web/settings/Settings.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vorn::web
{
bool loadThemeSetting (const ThemeContext& context, const juce::String& key, juce::var& value)
{
    for (const auto& settingsName :
         { context.sharedSettingsName, context.productSettingsName, juce::String (drumPluginSettingsName) })
        if (loadSetting (settingsName, key, value))
            return true;
    return false;
}

bool isDarkMode (const ThemeContext& context)
{
    juce::var theme;
    // Any other stored value, such as "Dark", counts as light and does not fall back to the
    // system's mode.
    if (loadThemeSetting (context, "theme", theme))
        return theme.toString() == "dark";
    return juce::Desktop::getInstance().isDarkModeActive();
}
} // namespace vorn::web
