#pragma once

#include "platform/files/FolderEntries.h"
#include "tests/support/ScratchHome.h"
#include "web/themes/Themes.h"

#include <gtest/gtest.h>

namespace olvanto::test
{
/** The three theme folders of the product in scratch places: the maker's and the product's below a scratch
    home, the installed one in a scratch folder. */
class ThemeFolderFixture : public ::testing::Test
{
protected:
    ThemeFolderFixture() { context.installedThemeFolder = installed.folder.getChildFile ("Vorn Olvanto_Themes"); }

    juce::File makerThemes() const { return home.makerFolder().getChildFile ("Themes"); }
    juce::File productThemes() const { return home.makerFolder().getChildFile ("Olvanto/Themes"); }
    juce::File installedThemes() const { return context.installedThemeFolder; }

    /** Writes a file (and its folders) and answers it; a name without "/" names a file directly in folder, also
        one starting with "~". */
    static juce::File put (const juce::File& folder, const juce::String& name, const juce::String& text = "body {}")
    {
        const auto file = name.containsChar ('/') ? folder.getChildFile (name) : vorn::getFolderEntry (folder, name);
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    ScratchHome home;
    ScratchFolder installed;
    vorn::web::ThemeContext context { "olvanto", "Olvanto" };
};
} // namespace olvanto::test
