#pragma once

#include "web/themes/ThemeContext.h"

#include <array>

namespace vorn::web
{
/** One folder that may hold themes. */
struct ThemeFolder
{
    juce::File folder;
    /** The product's own theme folder: its themes are complete by themselves and never have a layout. */
    bool productSpecific = false;
};

/** The three theme folders in the order they are searched: the maker-wide "Themes" folder (the user's own
    themes), the product's "Themes" folder, and the folder of the themes installed with the plug-in. Touches no
    disk. Message thread. */
std::array<ThemeFolder, 3> getThemeFolders (const ThemeContext& context);

/** The regular file of that name lying directly in the first theme folder that holds it, or an empty File. Without
    productSpecific only the shared folders (first and third) are searched; with it all three, and it receives
    the flag of the folder found. Names that are empty, hold "/", "\" or ":", or start with "." could leave a
    folder and are refused before any disk access. Message thread. */
juce::File resolveThemeFile (const ThemeContext& context, const juce::String& fileName, bool* productSpecific);
} // namespace vorn::web
