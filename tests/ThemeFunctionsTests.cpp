// The page's theme functions ("getThemes", "selectTheme", "setDarkMode") called as the web view calls them, and the
// window sizes a theme annotates. The user's folders live in a scratch home and the installed themes in a scratch
// folder.
#include "tests/support/ThemeFolderFixture.h"
#include "web/settings/Settings.h"
#include "web/themes/ThemeFunctions.h"
#include "web/themes/ThemeWindowSize.h"
#include "web/themes/Themes.h"

#include <gtest/gtest.h>

using namespace olvanto::test;
using vorn::web::WindowSize;

namespace
{
// Passed to the size lookup as fallbacks, one per view. They differ from each other, so a result
// that fell back also shows which view was asked for.
constexpr WindowSize compactDefault { 832, 520 };
constexpr WindowSize expandedDefault { 1240, 785 };

// Each call builds its options afresh, so what one call leaves for the next lies in the fixture:
// the saved settings, the theme files, the context and the change counter. Tests put files and
// settings in place first, then go through call() or size() and read the outcome back with
// setting() or the counter.
class ThemeFunctions : public ThemeFolderFixture
{
protected:
    /** Calls a theme function as the web view does and answers what it completed with; each answers before it
        returns, exactly once. */
    juce::var call (const char* name, const juce::Array<juce::var>& args = {})
    {
        // The lambda holds this, which is sound because the options die at the end of the call,
        // before the fixture does.
        const auto options = vorn::web::withThemeFunctions (context, {}, [this] { ++changes; });
        for (const auto& function : options.getNativeFunctions())
        {
            if (function.name.toString() == name)
            {
                // The completion lambda captures these two locals by reference, so it must run
                // before the function returns. Counting the runs catches a missing answer as well
                // as a second one, which the value alone would not show.
                int answers = 0;
                juce::var answer;
                function.function (args,
                                   [&] (juce::var v)
                                   {
                                       answer = std::move (v);
                                       ++answers;
                                   });
                EXPECT_EQ (answers, 1) << name;
                return answer;
            }
        }
        // This failure does not end the test; the void var returned next lets the caller's own
        // comparison run on.
        ADD_FAILURE() << name << " is not registered";
        return {};
    }

    // The "(none)" marker keeps a key that could not be loaded apart from one stored as an empty
    // string, which is what selectTheme saves when called without arguments.
    static juce::var setting (const char* key)
    {
        juce::var value;
        return vorn::web::loadSetting ({}, key, value) ? value : juce::var ("(none)");
    }

    WindowSize size (bool expanded) const
    {
        return vorn::web::getThemeWindowSize (context, expanded, expanded ? expandedDefault : compactDefault);
    }

    // Counts runs of the theme change callback. GoogleTest builds a new fixture for each test, so
    // it starts at zero there but adds up across the cases of one loop.
    int changes = 0;
};

// Comparing sizes as text makes a failed check print "900x600" rather than raw bytes.
std::string describe (const WindowSize& s)
{
    return std::to_string (s.width) + "x" + std::to_string (s.height);
}
} // namespace

TEST_F (ThemeFunctions, TheyAreRegisteredInOrderOnTopOfTheGivenOptions)
{
    // The given function has an empty body because the names alone are read here. It must survive
    // and stay in front of the three theme functions.
    const auto base = vorn::webview::Options().withNativeFunction ("getProductInfo", {});
    const auto options = vorn::web::withThemeFunctions (context, base, {});
    juce::StringArray names;
    for (const auto& function : options.getNativeFunctions())
        names.add (function.name.toString());
    EXPECT_EQ (names.joinIntoString (","), "getProductInfo,getThemes,selectTheme,setDarkMode");
}

TEST_F (ThemeFunctions, WithNoThemeFoldersTheListHoldsOnlyTheBuiltInTheme)
{
    const auto answer = call ("getThemes");
    // The whole answer is compared as one line of text, so the order of the keys counts too.
    EXPECT_EQ (
        juce::JSON::toString (answer, true),
        R"({"themes": [{"file": "", "name": "Studio", "href": "studio.css", "layout": "olvanto.css"}], "selected": ""})");
}

TEST_F (ThemeFunctions, TheListCarriesEachThemesAddressesAndTheSelectedFile)
{
    // The four files cover separate rules. "Night Sky.css" takes its name from the annotation, has
    // its space encoded as %20 and finds its layout in another folder. "Own.css", from the product
    // folder, has an empty layout. "Plain.css" has neither annotation nor layout file, so it is
    // named after its file and gets olvanto.css.
    put (makerThemes(), "Night Sky.css", "/* @theme Night */");
    put (installedThemes(), "Night Sky.olvanto.css");
    put (productThemes(), "Own.css", "/* @theme Own */");
    put (installedThemes(), "Plain.css");
    ASSERT_TRUE (vorn::web::saveSetting ({}, "themeFile", "Own.css"));

    const auto answer = call ("getThemes");
    EXPECT_EQ (juce::JSON::toString (answer, true),
               R"({"themes": [)"
               R"({"file": "", "name": "Studio", "href": "studio.css", "layout": "olvanto.css"}, )"
               R"({"file": "Night Sky.css", "name": "Night", "href": "themes/Night%20Sky.css", )"
               R"("layout": "themes/Night%20Sky.olvanto.css"}, )"
               R"({"file": "Own.css", "name": "Own", "href": "themes/Own.css", "layout": ""}, )"
               R"({"file": "Plain.css", "name": "Plain", "href": "themes/Plain.css", "layout": "olvanto.css"}], )"
               R"("selected": "Own.css"})");
}

TEST_F (ThemeFunctions, SelectingAThemeStoresTheNameAsItCameAndTellsTheCallback)
{
    put (makerThemes(), "Night.css");
    // Storing does not check that the theme exists: "Missing.css" and "../escape.css" are saved
    // unchanged, yet the current theme then has an empty file name, as the built-in one does in
    // the list. No argument stores an empty string, and a second argument is ignored.
    const struct
    {
        juce::Array<juce::var> args;
        juce::var stored;
        const char* current;
    } cases[] = {
        { { "Night.css" }, "Night.css", "Night.css" },          { { "Missing.css" }, "Missing.css", "" },
        { { "../escape.css" }, "../escape.css", "" },           { {}, "", "" },
        { { "Night.css", "extra" }, "Night.css", "Night.css" },
    };
    for (const auto& c : cases)
    {
        // The counter runs on through the loop, so each case checks for a rise of one, not a
        // total.
        const auto before = changes;
        EXPECT_EQ (juce::JSON::toString (call ("selectTheme", c.args), true), R"({"success": true})");
        EXPECT_EQ (setting ("themeFile"), c.stored);
        EXPECT_EQ (vorn::web::getCurrentTheme (context).file, c.current);
        EXPECT_EQ (changes, before + 1);
    }
}

TEST_F (ThemeFunctions, DarkModeIsStoredAsDarkOrLight)
{
    // The argument is taken by its truth value: the number 1 gives "dark", while a void value or
    // no argument gives "light".
    const struct
    {
        juce::Array<juce::var> args;
        const char* stored;
    } cases[] = {
        { { true }, "dark" }, { { false }, "light" }, { {}, "light" }, { { 1 }, "dark" }, { { juce::var() }, "light" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (juce::JSON::toString (call ("setDarkMode", c.args), true), R"({"success": true})");
        EXPECT_EQ (setting ("theme"), c.stored);
    }
    EXPECT_EQ (changes, 0) << "dark mode is not a theme change";
}

TEST_F (ThemeFunctions, AChoiceThatCannotBeStoredIsReportedAndStillTold)
{
    // The maker folder is a file, so no settings file can be written below it.
    ASSERT_TRUE (home.makerFolder().getParentDirectory().createDirectory());
    ASSERT_TRUE (home.makerFolder().replaceWithText ("not a folder"));

    EXPECT_EQ (juce::JSON::toString (call ("selectTheme", { "Night.css" }), true),
               R"({"success": false, "error": "Could not save the theme"})");
    // Checked before setDarkMode is called, so the one change counted belongs to the selectTheme
    // call whose save failed.
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (juce::JSON::toString (call ("setDarkMode", { true }), true),
               R"({"success": false, "error": "Could not save dark mode"})");
}

TEST_F (ThemeFunctions, WithAnEmptyCallbackSelectingOnlyStoresTheChoice)
{
    const auto options = vorn::web::withThemeFunctions (context, {}, {});
    int answers = 0;
    // Index 1 is selectTheme, since the base options are empty and getThemes comes first. call()
    // cannot serve here because it supplies a callback of its own.
    options.getNativeFunctions()[1].function ({ "Night.css" }, [&] (juce::var) { ++answers; });
    EXPECT_EQ (answers, 1);
    EXPECT_EQ (setting ("themeFile"), juce::var ("Night.css"));
}

TEST_F (ThemeFunctions, SizeAnnotationsAreReadByTheirValueTable)
{
    put (makerThemes(), "Night.css");
    ASSERT_TRUE (vorn::web::saveSetting ({}, "themeFile", "Night.css"));

    // A value is two runs of plain digits, each from 400 to 4000 inclusive, parted by exactly one
    // x, X, space or tab. Leading zeros are fine, so 0900 reads as 900; signs, fractions and a
    // third number are refused. 4294968296 is 2^32 + 1000: cut to 32 bits it would become 1000 and
    // pass the range check, so overflow has to be caught while reading.
    const struct
    {
        const char* value;
        WindowSize size;
    } cases[] = {
        { "1240x785", { 1240, 785 } },
        { "1240X785", { 1240, 785 } },
        { "1240 785", { 1240, 785 } },
        { "1240\t785", { 1240, 785 } },
        { "1000x700", { 1000, 700 } },
        { "4000x400", { 4000, 400 } },
        { "400x4000", { 400, 4000 } },
        { "0900x0600", { 900, 600 } },
        { "900 X 600", expandedDefault },
        { "900x 600", expandedDefault },
        { "900  600", expandedDefault },
        { "399x600", expandedDefault },
        { "900x4001", expandedDefault },
        { "4001x600", expandedDefault },
        { "900x399", expandedDefault },
        { "900x600x500", expandedDefault },
        { "900", expandedDefault },
        { "x600", expandedDefault },
        { "900x", expandedDefault },
        { "+900x600", expandedDefault },
        { "900x-600", expandedDefault },
        { "900.5x600", expandedDefault },
        { "900,600", expandedDefault },
        { "4294968296x600", expandedDefault },
        { "99999999999999999999x600", expandedDefault },
        { "\xd9\xa9\xd9\xa0\xd9\xa0x600", expandedDefault },
    };
    for (const auto& c : cases)
    {
        // Rewrites the same layout file for each value while the selection stays put, so the size
        // must be read from disk again on each lookup.
        put (makerThemes(), "Night.olvanto.css", "/*\n * @expanded " + juce::String::fromUTF8 (c.value) + "\n */");
        EXPECT_EQ (describe (size (true)), describe (c.size)) << c.value;
    }
}

TEST_F (ThemeFunctions, EachViewReadsOnlyItsOwnAnnotation)
{
    // The theme's own sizes are valid but must not be used. The layout gives a compact size alone,
    // so the expanded view falls back to 1240x785, not to the theme's 2000x1000.
    put (makerThemes(), "Night.css", "/* @compact 500x400\n @expanded 2000x1000 */");
    put (installedThemes(), "Night.olvanto.css", "/* @compact 900x600 */");
    ASSERT_TRUE (vorn::web::saveSetting ({}, "themeFile", "Night.css"));

    EXPECT_EQ (describe (size (false)), "900x600") << "a shared theme's sizes are its layout's";
    EXPECT_EQ (describe (size (true)), describe (expandedDefault));
}

TEST_F (ThemeFunctions, AProductSpecificThemeCarriesItsOwnSizes)
{
    // The reverse of a shared theme: the product theme's own file decides, and the 900x600 in the
    // layout file beside it has no effect.
    put (productThemes(), "Own.css", "/* @compact 500x400\n @expanded 2000x1000 */");
    put (productThemes(), "Own.olvanto.css", "/* @compact 900x600 */");
    ASSERT_TRUE (vorn::web::saveSetting ({}, "themeFile", "Own.css"));

    EXPECT_EQ (describe (size (false)), "500x400");
    EXPECT_EQ (describe (size (true)), "2000x1000");
}

TEST_F (ThemeFunctions, ThemesWithoutAUsableLayoutKeepTheDefaults)
{
    // A layout in the product folder belongs to no shared theme.
    put (makerThemes(), "Night.css", "/* @compact 500x400 */");
    put (productThemes(), "Night.olvanto.css", "/* @compact 900x600 */");

    // The built-in theme, a shared theme with no layout of its own, and a name that matches no
    // file. For Night.css, a result of 500x400 would mean the theme's own annotation was read, and
    // 900x600 that the product folder's layout was.
    const char* chosen[] = { "", "Night.css", "Missing.css" };
    for (const auto* themeFile : chosen)
    {
        ASSERT_TRUE (vorn::web::saveSetting ({}, "themeFile", themeFile));
        EXPECT_EQ (describe (size (false)), describe (compactDefault)) << themeFile;
        EXPECT_EQ (describe (size (true)), describe (expandedDefault)) << themeFile;
    }
}
