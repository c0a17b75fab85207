// Themes on disk: the three theme folders, resolving file names (hostile ones refused), the theme list, the
// current theme, the theme settings and dark mode. The user's folders live in a scratch home and the installed
// themes in a scratch folder.
#include "platform/files/PluginSiblingFolder.h"
#include "tests/support/ThemeFolderFixture.h"
#include "web/settings/Settings.h"
#include "web/themes/ThemeFileReading.h"
#include "web/themes/ThemeFolders.h"
#include "web/themes/ThemeSettings.h"
#include "web/themes/Themes.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <juce_gui_basics/juce_gui_basics.h>

using namespace olvanto::test;
using vorn::web::ThemeEntry;

namespace
{
// The helpers let a test put annotated stylesheets in the folders, save a choice in a settings
// file of its own picking, and compare the entries that come back field by field.
class Themes : public ThemeFolderFixture
{
protected:
    // Gives a stylesheet whose display name comes from its annotation, so that a test can tell a
    // name read from the text from one taken from the file name.
    static juce::String named (const juce::String& name) { return "/*\n * @theme " + name + "\n */\nbody {}\n"; }

    // Keeps the order of the list. The built-in theme has an empty file name and comes first,
    // which is why the expected lists begin with "".
    juce::StringArray listedFiles() const
    {
        juce::StringArray files;
        for (const auto& entry : vorn::web::findThemes (context))
            files.add (entry.file);
        return files;
    }

    // Uses EXPECT for the four fields so that one failure does not hide the others; the last
    // argument labels the case in each message.
    static void expectEntry (const ThemeEntry& entry, const char* file, const char* name, const char* layout,
                             bool productSpecific, const char* what)
    {
        EXPECT_EQ (entry.file, file) << what;
        EXPECT_EQ (entry.name, name) << what;
        EXPECT_EQ (entry.layout, layout) << what;
        EXPECT_EQ (entry.productSpecific, productSpecific) << what;
    }

    // The settings name picks the file to write, the empty one being the maker-wide file. A failed
    // save ends this helper but not the test that called it.
    void choose (const juce::String& settingsName, const juce::String& themeFile) const
    {
        ASSERT_TRUE (vorn::web::saveSetting (settingsName, "themeFile", themeFile));
    }
};
} // namespace

// The order of the three folders is also the order of the search: maker, product, installed. Only
// the middle one is marked as the product's own.
TEST_F (Themes, TheContextOfAProductAndItsThreeFolders)
{
    const vorn::web::ThemeContext product ("olvanto", "Olvanto");
    EXPECT_EQ (product.layoutId, "olvanto");
    EXPECT_EQ (product.productName, "Olvanto");
    EXPECT_EQ (product.sharedSettingsName, "");
    EXPECT_EQ (product.productSettingsName, "Olvanto");

    const auto folders = vorn::web::getThemeFolders (product);
    EXPECT_EQ (folders[0].folder, makerThemes());
    EXPECT_FALSE (folders[0].productSpecific);
    EXPECT_EQ (folders[1].folder, productThemes());
    EXPECT_TRUE (folders[1].productSpecific);
    EXPECT_EQ (folders[2].folder, vorn::getPluginSiblingFolder ("_Themes"));
    EXPECT_FALSE (folders[2].productSpecific);

    // The fixture's context names its own installed folder, which takes the place of the one
    // beside the plug-in.
    EXPECT_EQ (vorn::web::getThemeFolders (context)[2].folder, installedThemes());
    EXPECT_FALSE (home.makerFolder().exists()) << "naming the folders creates nothing";
}

// The built-in theme needs no file, so the list is not empty and the current theme is defined even
// when none of the folders exist.
TEST_F (Themes, WithNoThemeFoldersOnlyTheBuiltInThemeIsThere)
{
    const auto themes = vorn::web::findThemes (context);
    ASSERT_EQ (themes.size(), 1u);
    expectEntry (themes[0], "", "Studio", "", false, "the list");
    expectEntry (vorn::web::getCurrentTheme (context), "", "Studio", "", false, "the current theme");
}

// The extension may be in any letter case. A further dot before it, as in "Night.olvanto.css", or
// a leading dot means that the file is no theme.
TEST_F (Themes, ThemeStylesheetsAreKnownByTheirNames)
{
    const struct
    {
        const char* name;
        bool theme;
    } cases[] = {
        { "Night.css", true },          { "Night.CSS", true },    { "night sky.Css", true },
        { "Night.olvanto.css", false }, { ".hidden.css", false }, { "Night.css.bak", false },
        { "Night.txt", false },         { "css", false },         { "Night", false },
    };
    // No files are created for these names, so the verdict has to come from the name alone.
    for (const auto& c : cases)
        EXPECT_EQ (vorn::web::isThemeFile (juce::File ("/themes").getChildFile (c.name)), c.theme) << c.name;
}

// Names are taken literally here, without decoding: "a%2Fb.css" does not find "a/b.css". The
// letter case has to match as well, so "night.css" does not find "Night.css".
TEST_F (Themes, NamesThatCouldLeaveAThemeFolderAreRefusedEvenWhenTheFileExists)
{
    // Each refused name would find a file if it were looked up.
    put (home.makerFolder(), "x.css");
    put (makerThemes(), "a/b.css");
    put (makerThemes(), "a\\b.css");
    put (makerThemes(), "C:x.css");
    put (makerThemes(), ".hidden.css");
    put (makerThemes(), "Night.css");

    const struct
    {
        const char* name;
        bool found;
    } cases[] = {
        { "Night.css", true }, { "../x.css", false },         { "a/b.css", false },   { "a\\b.css", false },
        { "C:x.css", false },  { ".hidden.css", false },      { "", false },          { ".", false },
        { "..", false },       { "..%2Fx.css", false },       { "a%2Fb.css", false }, { "a%5Cb.css", false },
        { "/x.css", false },   { "Themes/Night.css", false }, { "night.css", false },
    };

    for (const auto& c : cases)
    {
        // Starting at true makes both outcomes visible: a hit in the maker folder has to set it to
        // false, and a refusal has to leave it alone.
        bool productSpecific = true;
        const auto file = vorn::web::resolveThemeFile (context, c.name, &productSpecific);
        // A default-made File stands for "nothing found".
        EXPECT_EQ (file != juce::File(), c.found) << c.name;
        if (c.found)
        {
            EXPECT_EQ (file, makerThemes().getChildFile (c.name)) << c.name;
            EXPECT_FALSE (productSpecific) << c.name;
        }
        else
        {
            EXPECT_TRUE (productSpecific) << c.name << ": the flag is untouched";
        }
    }
}

// The flag pointer does two jobs: it reports whether the hit is the product's own, and passing it
// is what brings the product folder into the search.
TEST_F (Themes, ResolvingSearchesTheFoldersInOrderAndTheProductFolderOnlyWhenAsked)
{
    put (installedThemes(), "Both.css");
    put (makerThemes(), "Both.css");
    put (productThemes(), "Product.css");
    put (installedThemes(), "Installed.css");

    // Starts at the opposite of the expected value, so the check below proves that the call wrote
    // it.
    bool productSpecific = true;
    EXPECT_EQ (vorn::web::resolveThemeFile (context, "Both.css", &productSpecific),
               makerThemes().getChildFile ("Both.css"));
    EXPECT_FALSE (productSpecific);
    EXPECT_EQ (vorn::web::resolveThemeFile (context, "Installed.css", nullptr),
               installedThemes().getChildFile ("Installed.css"));

    // The file exists, yet with a null pointer the product folder is passed over; the next call
    // finds it by handing in the flag.
    EXPECT_EQ (vorn::web::resolveThemeFile (context, "Product.css", nullptr), juce::File());
    EXPECT_EQ (vorn::web::resolveThemeFile (context, "Product.css", &productSpecific),
               productThemes().getChildFile ("Product.css"));
    EXPECT_TRUE (productSpecific);

    // A folder of a theme's name is no theme file.
    ASSERT_TRUE (makerThemes().getChildFile ("Folder.css").createDirectory());
    // The flag is passed so that all three folders are searched, and the folder is still not taken
    // for a file.
    EXPECT_EQ (vorn::web::resolveThemeFile (context, "Folder.css", &productSpecific), juce::File());
}

// Themes are hidden by file name and sorted by display name: "b.css" comes before "Night.css"
// because its annotation says "alpha".
TEST_F (Themes, TheListNamesSortsAndHidesThemesAcrossTheFolders)
{
    put (makerThemes(), "Night.css", named ("Night"));
    // File names are matched without regard to case when hiding, so this one disappears behind the
    // maker folder's "Night.css".
    put (installedThemes(), "NIGHT.css", named ("Installed night"));
    put (makerThemes(), "Same.css", named ("Same in the maker folder"));
    put (productThemes(), "Same.css", named ("Same in the product folder"));
    put (productThemes(), "Product.css", named ("product only"));
    // This lies right beside its theme but is not taken up, since a product's own theme has no
    // layout.
    put (productThemes(), "Product.olvanto.css");
    put (installedThemes(), "b.css", named ("alpha"));
    put (installedThemes(), "Plain.CSS", "body {}");
    // Has the built-in theme's display name but a file name of its own, so it is listed as well
    // instead of being hidden.
    put (installedThemes(), "Studio.css", named ("Studio"));
    put (makerThemes(), "Night.olvanto.css", "/* @theme Not a theme */");
    put (makerThemes(), ".hidden.css", named ("Hidden"));
    put (makerThemes(), ".css", named ("No name"));
    put (makerThemes(), "font.woff2");
    // The listing does not go down into subfolders.
    put (makerThemes(), "sub/Deeper.css", named ("Deeper"));
    ASSERT_TRUE (makerThemes().getChildFile ("Folder.css").createDirectory());

    const auto themes = vorn::web::findThemes (context);
    // The built-in theme and six found ones: b, Night, Plain, Product, Same and Studio.
    ASSERT_EQ (themes.size(), 7u);
    expectEntry (themes[0], "", "Studio", "", false, "built-in first");
    expectEntry (themes[1], "b.css", "alpha", "", false, "named by its annotation");
    expectEntry (themes[2], "Night.css", "Night", "Night.olvanto.css", false, "the maker folder's, with its layout");
    expectEntry (themes[3], "Plain.CSS", "Plain", "", false, "named by its file, extension in capitals");
    expectEntry (themes[4], "Product.css", "product only", "", true, "product theme, never a layout");
    expectEntry (themes[5], "Same.css", "Same in the maker folder", "", false, "the maker folder hides the product's");
    expectEntry (themes[6], "Studio.css", "Studio", "", false, "a found Studio after the built-in one");
}

// A layout is looked for by the theme's stem and the product's layout id, in the maker and the
// installed folder: "Maker.css" gets "Maker.olvanto.css" from the other folder. One in the product
// folder or with another product's id does not count.
TEST_F (Themes, ASharedThemeTakesItsLayoutFromEitherSharedFolderOnly)
{
    put (installedThemes(), "Installed.css");
    put (makerThemes(), "Installed.olvanto.css");
    put (makerThemes(), "Maker.css");
    put (installedThemes(), "Maker.olvanto.css");
    put (makerThemes(), "Orphan.css");
    put (productThemes(), "Orphan.olvanto.css");
    put (makerThemes(), "Other.css");
    put (makerThemes(), "Other.otherproduct.css");

    const struct
    {
        const char* file;
        const char* layout;
    } cases[] = {
        { "Installed.css", "Installed.olvanto.css" },
        { "Maker.css", "Maker.olvanto.css" },
        { "Orphan.css", "" },
        { "Other.css", "" },
    };
    for (const auto& c : cases)
    {
        // All four themes lie in shared folders, so the null flag is enough to find them, and the
        // entry is read as not product-specific.
        const auto file = vorn::web::resolveThemeFile (context, c.file, nullptr);
        EXPECT_EQ (vorn::web::readThemeEntry (context, file, false).layout, c.layout) << c.file;
    }
    EXPECT_EQ (listedFiles(), juce::StringArray ("", "Installed.css", "Maker.css", "Orphan.css", "Other.css"));
}

// A pipe counts as no file at all: it is not listed, cannot be chosen and does not hide a real
// theme of the same name in a later folder.
TEST_F (Themes, NamedPipesAmongTheThemesAreNeverOpened)
{
    // Reading a pipe blocks until something writes to it: the message thread would hang.
    const auto pipe = [] (const juce::File& file)
    {
        // mkfifo does not create missing parent folders, so the theme folder has to exist first.
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
    };
    pipe (makerThemes().getChildFile ("Night.css"));
    put (installedThemes(), "Night.css", named ("Installed night"));
    pipe (makerThemes().getChildFile ("Pipe.css"));
    pipe (installedThemes().getChildFile ("Other.olvanto.css"));
    put (makerThemes(), "Other.css", named ("Other"));

    EXPECT_EQ (listedFiles(), juce::StringArray ("", "Night.css", "Other.css"));
    // Even when handed a pipe, reading an entry must return without opening it, so the name falls
    // back to the stem "Pipe".
    expectEntry (vorn::web::readThemeEntry (context, makerThemes().getChildFile ("Pipe.css"), false), "Pipe.css",
                 "Pipe", "", false, "a pipe read directly is named after its file");

    choose ({}, "Pipe.css");
    EXPECT_EQ (vorn::web::getCurrentTheme (context).file, "");
    choose ({}, "Night.css");
    expectEntry (vorn::web::getCurrentTheme (context), "Night.css", "Installed night", "", false,
                 "the pipe hides nothing");
}

// In the first name C1 BF is an overlong spelling of 0x7F. In the second, E9 opens a three-byte
// character but a dot follows. Neither is valid UTF-8.
TEST_F (Themes, FileNamesThatAreNotUtf8ArePassedOver)
{
    // The framework's listing would copy the overlong name into a string too short for it.
    put (makerThemes(), "Night.css", named ("Night"));
    for (const char* name : { "A\xc1\xbf\xc1\xbf\xc1\xbf\xc1\xbf\xc1\xbf\xc1\xbf\xc1\xbf\xc1\xbf.css", "caf\xe9.css" })
    {
        // Built as a std::string and opened with fopen so that the bytes reach the disk unchanged,
        // without passing through a juce::String.
        const auto path = makerThemes().getFullPathName().toStdString() + "/" + name;
        auto* file = std::fopen (path.c_str(), "w");
        ASSERT_NE (file, nullptr) << path;
        std::fclose (file);
    }
    // A name that cannot be read costs just that file; the rest of the folder is still listed.
    EXPECT_EQ (listedFiles(), juce::StringArray ("", "Night.css"));
}

// Display names run against the file numbers: "theme0000.css" is "Theme 0999" and "theme0999.css"
// is "Theme 0000". A list left in file order would fail at once.
TEST_F (Themes, AThousandThemesAreListedSortedByName)
{
    constexpr int count = 1000;
    // Padding to four digits makes text order equal number order; without it "10" would sort
    // before "2".
    for (int i = 0; i < count; ++i)
        put (installedThemes(), "theme" + juce::String (i).paddedLeft ('0', 4) + ".css",
             named ("Theme " + juce::String (count - 1 - i).paddedLeft ('0', 4)));

    const auto themes = vorn::web::findThemes (context);
    ASSERT_EQ (themes.size(), (size_t) count + 1);
    EXPECT_EQ (themes[1].file, "theme0999.css");
    EXPECT_EQ (themes[1].name, "Theme 0000");
    EXPECT_EQ (themes[(size_t) count].file, "theme0000.css");
    // Begins with entries 1 and 2 because the built-in theme at 0 has its fixed place outside the
    // sorting. The comparison is strict, so equal neighbours would fail too.
    for (size_t i = 2; i < themes.size(); ++i)
        ASSERT_LT (vorn::web::compareThemeNames (themes[i - 1], themes[i]), 0) << themes[i].name;
}

// Which case the names are folded to matters for characters between the two alphabets:
// lower-cased, "_" (0x5F) would come before "z" (0x7A) and turn the last result round.
TEST_F (Themes, NamesCompareWithoutRegardToCase)
{
    // The entries share one file name, so the result can come from the display name alone.
    const auto entry = [] (const char* name) { return ThemeEntry { "x.css", name, {}, false }; };
    EXPECT_EQ (vorn::web::compareThemeNames (entry ("night"), entry ("NIGHT")), 0);
    EXPECT_LT (vorn::web::compareThemeNames (entry ("alpha"), entry ("Beta")), 0);
    EXPECT_GT (vorn::web::compareThemeNames (entry ("beta"), entry ("Alpha")), 0);
    // Upper-cased, "_" (0x5F) sorts after the letters.
    EXPECT_GT (vorn::web::compareThemeNames (entry ("a_"), entry ("aZ")), 0);
}

// Nothing is kept between calls, so a theme that is added, edited or deleted shows up in the next
// one without any refresh.
TEST_F (Themes, TheDiskIsReadAnewOnEveryCall)
{
    EXPECT_EQ (listedFiles(), juce::StringArray (""));
    const auto file = put (makerThemes(), "Night.css", named ("Night"));
    EXPECT_EQ (listedFiles(), juce::StringArray ("", "Night.css"));
    choose ({}, "Night.css");
    EXPECT_EQ (vorn::web::getCurrentTheme (context).name, "Night");

    ASSERT_TRUE (file.replaceWithText (named ("Renamed")));
    EXPECT_EQ (vorn::web::getCurrentTheme (context).name, "Renamed");
    ASSERT_TRUE (file.deleteFile());
    // The setting still says "Night.css", but its file is gone, so the built-in theme takes over.
    EXPECT_EQ (vorn::web::getCurrentTheme (context).file, "");
    EXPECT_EQ (listedFiles(), juce::StringArray (""));
}

// A saved choice has to pass the same name rules as a listed theme. The layout, the font and the
// file one folder up all exist, yet choosing them gives the built-in theme.
TEST_F (Themes, TheCurrentThemeIsTheChosenStylesheetOrTheBuiltInOne)
{
    put (makerThemes(), "Night.css", named ("Night"));
    put (makerThemes(), "Night.olvanto.css");
    // Has the name of a maker theme, which is found first, so the expected entry is the maker's
    // and not product-specific.
    put (productThemes(), "Night.css", named ("Product night"));
    put (productThemes(), "Product.css", named ("Product"));
    put (makerThemes(), "font.woff2");
    put (home.makerFolder(), "Outside.css");

    const struct
    {
        const char* themeFile;
        const char* file;
        const char* name;
        const char* layout;
        bool productSpecific;
    } cases[] = {
        { "Night.css", "Night.css", "Night", "Night.olvanto.css", false },
        { "Product.css", "Product.css", "Product", "", true },
        { "Missing.css", "", "Studio", "", false },
        { "Night.olvanto.css", "", "Studio", "", false },
        { "font.woff2", "", "Studio", "", false },
        { "../Outside.css", "", "Studio", "", false },
        { "", "", "Studio", "", false },
    };
    for (const auto& c : cases)
    {
        choose ({}, c.themeFile);
        expectEntry (vorn::web::getCurrentTheme (context), c.file, c.name, c.layout, c.productSpecific, c.themeFile);
    }
}

// A leading tilde has to reach the disk as part of the file name in listing, resolving, choosing
// and finding the layout.
TEST_F (Themes, NamesTheFrameworkWouldReadAsPathsAreThemesLikeAnyOther)
{
    // The framework's child-file operation takes a leading "~" for a home folder.
    put (home.folder, "Tilde.css", named ("In the home folder"));
    put (makerThemes(), "~Tilde.css", named ("Tilde"));
    put (installedThemes(), "~Tilde.olvanto.css");
    put (productThemes(), "~.css", named ("Product tilde"));
    // Has a second dot before its extension, so it is missing from the list below, while the tilde
    // names are in it.
    put (makerThemes(), "a~b..css", named ("Dots"));

    EXPECT_EQ (listedFiles(), juce::StringArray ("", "~.css", "~Tilde.css"));
    for (const auto* name : { "~Tilde.css", "~.css" })
    {
        bool productSpecific = false;
        const auto file = vorn::web::resolveThemeFile (context, name, &productSpecific);
        EXPECT_EQ (file.getFileName(), name);
        // The flag picks the folder to expect: "~.css" is found in the product folder and
        // "~Tilde.css" in the maker folder.
        EXPECT_EQ (file.getParentDirectory(), productSpecific ? productThemes() : makerThemes()) << name;
    }

    choose ({}, "~Tilde.css");
    expectEntry (vorn::web::getCurrentTheme (context), "~Tilde.css", "Tilde", "~Tilde.olvanto.css", false,
                 "chosen, with its layout");
}

// Where no annotation can be read, the name falls back to the file's stem. Here that is "Tagged"
// for every case, since they all write the same file.
TEST_F (Themes, AnnotationsAreReadFromTheHeadOfAStylesheetOnly)
{
    const auto bound = vorn::web::maxThemeAnnotationBytes;
    // The text is 20 bytes longer than the blanks asked for, and its "@" stands at offset blanks +
    // 6. With bound - 20 blanks the comment ends exactly at the bound; with as many blanks as the
    // bound the tag begins 6 bytes past it.
    const auto comment = [] (std::size_t blanks) { return "/*" + std::string (blanks, ' ') + "\n * @theme Far\n */"; };
    const struct
    {
        const char* what;
        std::string text;
        const char* name;
    } cases[] = {
        { "a tag inside the bound", comment (bound - 20), "Far" },
        { "a tag past the bound", comment (bound), "Tagged" },
        // The euro sign's three bytes begin at the bound's last byte.
        { "a character cut by the bound", comment (100) + "\n" + std::string (bound - 125, ' ') + "/* \xe2\x82\xac */",
          "Far" },
        { "bytes that are not UTF-8", "/* @theme Caf\xe9 */", "Tagged" },
        { "a NUL", std::string ("/* @theme Far */\0", 17), "Tagged" },
        { "a byte-order mark", "\xef\xbb\xbf/* @theme Far */", "Far" },
    };
    for (const auto& c : cases)
    {
        const auto file = put (makerThemes(), "Tagged.css");
        // Writes raw bytes over what put left there, because some cases are not valid text and
        // would not survive as a juce::String.
        ASSERT_TRUE (file.replaceWithData (c.text.data(), c.text.size()));
        EXPECT_EQ (vorn::web::readThemeEntry (context, file, false).name, c.name) << c.what;
    }

    // A sparse file far larger than any theme is named by its head alone.
    const auto big = put (makerThemes(), "Big.css", "/* @theme Big */");
    ASSERT_EQ (::truncate (big.getFullPathName().toRawUTF8(), (off_t) vorn::web::maxServedThemeFileBytes * 8), 0);
    EXPECT_EQ (vorn::web::readThemeEntry (context, big, false).name, "Big");
}

// The places are asked in the order maker-wide, product, drum plug-in. The test fills them from
// the last to the first, so each save has to overrule the one before.
TEST_F (Themes, TheFirstSettingsFileHoldingAThemeSettingDecides)
{
    put (makerThemes(), "Night.css", named ("Night"));
    put (makerThemes(), "Day.css", named ("Day"));
    const auto current = [this] { return vorn::web::getCurrentTheme (context).file; };

    choose (vorn::web::drumPluginSettingsName, "Night.css");
    EXPECT_EQ (current(), "Night.css") << "the drum plug-in's file is the last place looked";
    choose ("Olvanto", "Day.css");
    EXPECT_EQ (current(), "Day.css") << "the product's file comes before it";
    // An empty value is still a value: it ends the search and selects the built-in theme, where a
    // missing one would let the product's "Day.css" through.
    choose ({}, "");
    EXPECT_EQ (current(), "") << "an empty maker-wide value wins";

    juce::var value ("untouched");
    // Reports failure and leaves the caller's value as it was, so a default set beforehand
    // survives.
    EXPECT_FALSE (vorn::web::loadThemeSetting (context, "theme", value));
    EXPECT_EQ (value, juce::var ("untouched"));
    // The keys are looked up one by one. The earlier files hold a "themeFile" but no "theme", so
    // the search for "theme" goes on to this last place.
    ASSERT_TRUE (vorn::web::saveSetting (vorn::web::drumPluginSettingsName, "theme", "dark"));
    EXPECT_TRUE (vorn::web::loadThemeSetting (context, "theme", value));
    EXPECT_EQ (value, juce::var ("dark"));
}

TEST_F (Themes, DarkModeIsExactlyDarkOrTheSystemsWhenNoFileSaysSo)
{
    // Has to come before the loop, while no file holds a mode; after the first save the system is
    // no longer asked.
    EXPECT_EQ (vorn::web::isDarkMode (context), juce::Desktop::getInstance().isDarkModeActive());

    // The order of the rows matters, because earlier saves stay on disk. Each row writes to the
    // same place as the one before or to one asked sooner; with the maker-wide rows first, the
    // later ones would have no effect.
    const struct
    {
        const char* settingsName;
        juce::var theme;
        bool dark;
    } cases[] = {
        { vorn::web::drumPluginSettingsName, "dark", true },
        { "Olvanto", "light", false },
        { "", "Dark", false },
        { "", "dark", true },
        { "", true, false },
        { "", "", false },
    };
    for (const auto& c : cases)
    {
        // Any saved value settles the matter, even an empty text or a boolean true: both give
        // light, not the system's mode.
        ASSERT_TRUE (vorn::web::saveSetting (c.settingsName, "theme", c.theme));
        EXPECT_EQ (vorn::web::isDarkMode (context), c.dark) << c.settingsName << " " << c.theme.toString();
    }
}
