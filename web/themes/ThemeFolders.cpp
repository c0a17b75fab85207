/*
 * Lists the folders that can hold themes and finds a file in them by name. The array's order is
 * the precedence: a lookup stops at the first match, so a file in the maker-wide folder hides an
 * installed one of the same name.
 */
#include "web/themes/ThemeFolders.h"

#include "platform/files/FolderEntries.h"
#include "platform/files/PluginSiblingFolder.h"
#include "platform/files/RegularFile.h"
#include "web/settings/Settings.h"

namespace vorn::web
{
namespace
{
constexpr const char* themesFolderName = "Themes";

bool couldLeaveAFolder (const juce::String& fileName)
{
    return fileName.isEmpty() || fileName.containsAnyOf ("/\\:") || fileName.startsWithChar ('.');
}
} // namespace

std::array<ThemeFolder, 3> getThemeFolders (const ThemeContext& context)
{
    const auto installed = context.installedThemeFolder != juce::File() ? context.installedThemeFolder
                                                                        : vorn::getPluginSiblingFolder ("_Themes");
    return { {
        { getSettingsFolder (context.sharedSettingsName).getChildFile (themesFolderName), false },
        { getSettingsFolder (context.productSettingsName).getChildFile (themesFolderName), true },
        { installed, false },
    } };
}

juce::File resolveThemeFile (const ThemeContext& context, const juce::String& fileName, bool* productSpecific)
{
    if (couldLeaveAFolder (fileName))
        return {};

    for (const auto& themeFolder : getThemeFolders (context))
    {
        // A null pointer doubles as the request for shared folders only, which is how layouts are
        // looked up.
        if (themeFolder.productSpecific && productSpecific == nullptr)
            continue;

        // Not the framework's child-file operation, which would take "~Tilde.css" for a file in a home folder.
        const auto candidate = getFolderEntry (themeFolder.folder, fileName);
        // A folder or pipe of that name does not end the search; the next theme folder is still
        // tried.
        if (candidate != juce::File() && isRegularFile (candidate))
        {
            // Written only on a hit, so after a miss the caller's own initial value remains.
            if (productSpecific != nullptr)
                *productSpecific = themeFolder.productSpecific;
            return candidate;
        }
    }
    return {};
}
} // namespace vorn::web
