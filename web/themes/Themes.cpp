#include "web/themes/Themes.h"

#include "web/themes/CssAnnotation.h"
#include "platform/files/FolderListing.h"
#include "platform/files/RegularFile.h"
#include "web/themes/ThemeFileReading.h"
#include "web/themes/ThemeFolders.h"
#include "web/themes/ThemeSettings.h"

#include <algorithm>
#include <set>

namespace vorn::web
{
bool isThemeFile (const juce::File& file)
{
    return file.getFileExtension().equalsIgnoreCase (".css") && ! file.getFileNameWithoutExtension().containsChar ('.');
}

ThemeEntry readThemeEntry (const ThemeContext& context, const juce::File& file, bool productSpecific)
{
    ThemeEntry entry;
    entry.file = file.getFileName();
    entry.productSpecific = productSpecific;

    // An unreadable stylesheet reads as empty text, so it is named after its file; so does anything but a regular
    // file, which is never read (reading a named pipe would block until something writes to it).
    entry.name = readCssAnnotation (readStylesheetHead (file), "theme");
    if (entry.name.isEmpty())
        entry.name = file.getFileNameWithoutExtension();

    // A product-specific theme is complete by itself; a shared one takes its layout from the shared folders.
    if (! productSpecific)
    {
        const auto layout = file.getFileNameWithoutExtension() + "." + context.layoutId + ".css";
        if (resolveThemeFile (context, layout, nullptr) != juce::File())
            entry.layout = layout;
    }
    return entry;
}

int compareThemeNames (const ThemeEntry& a, const ThemeEntry& b)
{
    return a.name.toUpperCase().compare (b.name.toUpperCase());
}

std::vector<ThemeEntry> findThemes (const ThemeContext& context)
{
    std::vector<ThemeEntry> themes;
    std::set<juce::String> taken; // upper-cased file names

    for (const auto& themeFolder : getThemeFolders (context))
    {
        // Every "*.css" file (in any case), hidden ones included, in the order the file system gives them.
        for (const auto& file : listFilesWithExtension (themeFolder.folder, ".css"))
        {
            // A name starting with "." (".css") would be listed but could never be chosen; a pipe or a device is
            // never opened, and hides no file of its name in a later folder.
            if (! isThemeFile (file) || file.getFileName().startsWithChar ('.') || ! isRegularFile (file))
                continue;
            if (! taken.insert (file.getFileName().toUpperCase()).second)
                continue;
            themes.push_back (readThemeEntry (context, file, themeFolder.productSpecific));
        }
    }

    std::stable_sort (themes.begin(), themes.end(),
                      [] (const ThemeEntry& a, const ThemeEntry& b) { return compareThemeNames (a, b) < 0; });
    themes.insert (themes.begin(), getBuiltInTheme());
    return themes;
}

ThemeEntry getCurrentTheme (const ThemeContext& context)
{
    juce::var chosen;
    if (loadThemeSetting (context, "themeFile", chosen))
    {
        bool productSpecific = false;
        const auto file = resolveThemeFile (context, chosen.toString(), &productSpecific);
        if (file != juce::File() && isThemeFile (file))
            return readThemeEntry (context, file, productSpecific);
    }
    return getBuiltInTheme();
}
} // namespace vorn::web
