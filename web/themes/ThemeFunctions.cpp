/*
 * Connects the page to the theme list and the maker-wide settings. Selecting a theme or a mode
 * only stores a value; getThemes reads the settings and folders again on each call, so no theme
 * state is kept here between calls.
 */
#include "web/themes/ThemeFunctions.h"

#include "web/native/NativeResult.h"
#include "web/settings/Settings.h"
#include "web/themes/ThemeAddresses.h"
#include "web/themes/Themes.h"

#include <memory>

namespace vorn::web
{
namespace
{
using Arguments = juce::Array<juce::var>;
using Completion = webview::NativeFunctionCompletion;

juce::var getThemes (const ThemeContext& context)
{
    juce::Array<juce::var> themes;
    for (const auto& theme : findThemes (context))
        themes.add (themeToVar (context, theme));

    auto answer = std::make_unique<juce::DynamicObject>();
    answer->setProperty ("themes", themes);
    // Empty for the built-in theme, which equals the "file" of the list's first entry.
    answer->setProperty ("selected", getCurrentTheme (context).file);
    // The var shares ownership of the reference-counted object, so the unique_ptr has to let go of
    // it or it would be deleted twice.
    return answer.release();
}
} // namespace

juce::var themeToVar (const ThemeContext& context, const ThemeEntry& theme)
{
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty ("file", theme.file);
    object->setProperty ("name", theme.name);
    object->setProperty ("href", getThemeHref (theme));
    object->setProperty ("layout", getLayoutHref (context, theme));
    return object.release();
}

webview::Options withThemeFunctions (const ThemeContext& context, const webview::Options& options,
                                     std::function<void()> changed)
{
    return options
        .withNativeFunction ("getThemes",
                             [&context] (const Arguments&, Completion complete) { complete (getThemes (context)); })
        .withNativeFunction ("selectTheme",
                             [&context, changed = std::move (changed)] (const Arguments& args, Completion complete)
                             {
                                 // Stored as it came: the name is resolved, and refused if need be, when it is used.
                                 const auto fileName = args.isEmpty() ? juce::String() : args[0].toString();
                                 // loadThemeSetting asks the maker-wide file first, so a name
                                 // stored here wins over one left in the product's file.
                                 const auto saved = saveSetting (context.sharedSettingsName, "themeFile", fileName);
                                 // Called before the answer is given, so its work is done by the
                                 // time complete runs.
                                 if (changed)
                                     changed();
                                 complete (makeResult (saved, "Could not save the theme"));
                             })
        .withNativeFunction ("setDarkMode",
                             [&context] (const Arguments& args, Completion complete)
                             {
                                 const auto dark = ! args.isEmpty() && static_cast<bool> (args[0]);
                                 // Stored as a word because isDarkMode compares the text with
                                 // "dark"; a stored bool would read as "1" and count as light.
                                 const auto saved = saveSetting (context.sharedSettingsName, "theme",
                                                                 dark ? "dark" : "light");
                                 complete (makeResult (saved, "Could not save dark mode"));
                             });
}
} // namespace vorn::web
