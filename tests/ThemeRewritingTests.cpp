// The page in the chosen theme: the addresses of a theme and its layout, the rewriting of the served page, and the
// theme files served below "themes/" (hostile request names refused). The user's folders live in a scratch home and
// the installed themes in a scratch folder.
#include "tests/support/ThemeFolderFixture.h"
#include "web/themes/PageRewriting.h"
#include "web/settings/Settings.h"
#include "web/themes/ThemeAddresses.h"
#include "web/themes/ThemeFileReading.h"
#include "web/themes/ThemeFileServing.h"
#include "web/themes/ThemeRequestName.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <unistd.h>

using namespace olvanto::test;
using vorn::web::ThemeEntry;

namespace
{
// Two helpers sit on the folder fixture: one saves the theme and mode settings the rewriting
// reads, the other turns a served file into text. GoogleTest builds a new fixture object for each
// test, so the members start over.
class ThemeRewriting : public ThemeFolderFixture
{
protected:
    // Saves both settings under the empty settings name, which is the maker-wide place and is
    // looked at before the product's own. A failed ASSERT leaves this helper alone, so the calling
    // test is marked as failed but still runs on. The mode defaults to "light" so that a test
    // which names no mode does not depend on the system's.
    void choose (const juce::String& themeFile, const char* mode = "light") const
    {
        ASSERT_TRUE (vorn::web::saveSetting ({}, "themeFile", themeFile));
        ASSERT_TRUE (vorn::web::saveSetting ({}, "theme", mode));
    }

    // Keeps a refusal apart from an empty file: nullopt means nothing was served, an empty string
    // means a file of no bytes was.
    std::optional<juce::String> served (const juce::String& requestName) const
    {
        const auto resource = vorn::web::serveThemeFile (context, requestName);
        if (! resource)
            return std::nullopt;
        // The length is passed because the data is a plain byte container with no promise of a
        // terminating null.
        return juce::String::fromUTF8 (reinterpret_cast<const char*> (resource->data.data()),
                                       (int) resource->data.size());
    }
};

// The page's pieces as the compiled-in page carries them.
constexpr const char* page = "<html><head>"
                             "<link id=\"theme-css\" rel=\"stylesheet\" href=\"studio.css\">"
                             "<link id=\"layout-css\" rel=\"stylesheet\" href=\"olvanto.css\">"
                             "</head><body class=\"_theme_ loading\"></body></html>";

// Spells the page constant again with its three pieces exchanged. The link arguments are whole
// attributes, not bare addresses, so that "disabled" can stand where an href was. The tests
// compare complete strings, so the markup here and in the constant has to change together.
juce::String pageWith (const char* bodyClass, const char* themeLink, const char* layoutLink)
{
    return juce::String ("<html><head>") + "<link id=\"theme-css\" rel=\"stylesheet\" " + themeLink + ">"
           + "<link id=\"layout-css\" rel=\"stylesheet\" " + layoutLink + ">" + "</head><body class=\"" + bodyClass
           + " loading\"></body></html>";
}
} // namespace

// Escaping works on the UTF-8 bytes, not on characters: the one letter "é" is the bytes C3 A9 and
// becomes "%C3%A9". Letters, digits, dots, "_", "-", "~" and round brackets stay as they are in
// these cases.
TEST (ThemeAddresses, FileNamesAreEscapedByteByByte)
{
    const struct
    {
        const char* name;
        const char* escaped;
    } cases[] = {
        { "Night.css", "Night.css" },         { "Night Sky.css", "Night%20Sky.css" },
        { "A+B.css", "A%2BB.css" },           { "Caf\xc3\xa9.css", "Caf%C3%A9.css" },
        { "a_b-c~(1).css", "a_b-c~(1).css" }, { "50%&#\"'<>.css", "50%25%26%23%22%27%3C%3E.css" },
    };
    for (const auto& c : cases)
    {
        ThemeEntry theme;
        // The names hold raw UTF-8, which the plain char constructor of juce::String does not take
        // beyond ASCII.
        theme.file = juce::String::fromUTF8 (c.name);
        EXPECT_EQ (vorn::web::getThemeHref (theme), juce::String ("themes/") + c.escaped) << c.name;
    }
}

// Three outcomes: an entry with a layout gets its escaped address below "themes/", a shared theme
// without one gets the product's compiled-in layout (id "olvanto" gives "olvanto.css"), and a
// product's own theme gets an empty address.
TEST (ThemeAddresses, TheLayoutAddressFollowsTheKindOfTheme)
{
    const vorn::web::ThemeContext context ("olvanto", "Olvanto");
    EXPECT_EQ (vorn::web::getThemeHref (vorn::web::getBuiltInTheme()), "studio.css");
    EXPECT_EQ (vorn::web::getLayoutHref (context, vorn::web::getBuiltInTheme()), "olvanto.css");

    const ThemeEntry withoutLayout { "Night.css", "Night", "", false };
    const ThemeEntry withLayout { "Night Sky.css", "Night", "Night Sky.olvanto.css", false };
    const ThemeEntry productOwn { "Own.css", "Own", "", true };
    EXPECT_EQ (vorn::web::getLayoutHref (context, withoutLayout), "olvanto.css");
    EXPECT_EQ (vorn::web::getLayoutHref (context, withLayout), "themes/Night%20Sky.olvanto.css");
    EXPECT_EQ (vorn::web::getLayoutHref (context, productOwn), "");
}

// The theme and its layout may come from different folders: "Night Sky.css" is installed while its
// layout lies in the maker folder, and the page links both.
TEST_F (ThemeRewriting, ThePageIsRewrittenForTheCurrentThemeAndMode)
{
    put (makerThemes(), "Plain.css");
    put (installedThemes(), "Night Sky.css");
    put (makerThemes(), "Night Sky.olvanto.css");
    put (productThemes(), "Own.css");

    // The mode is compared exactly, so "Dark" gives a light page. A product's own theme turns the
    // layout link into "disabled", and "Gone.css", which is in no folder, falls back to the
    // built-in pair of addresses.
    const struct
    {
        const char* themeFile;
        const char* mode;
        juce::String expected;
    } cases[] = {
        { "", "dark", pageWith ("dark", "href=\"studio.css\"", "href=\"olvanto.css\"") },
        { "", "light", pageWith ("light", "href=\"studio.css\"", "href=\"olvanto.css\"") },
        { "", "Dark", pageWith ("light", "href=\"studio.css\"", "href=\"olvanto.css\"") },
        { "Plain.css", "dark", pageWith ("dark", "href=\"themes/Plain.css\"", "href=\"olvanto.css\"") },
        { "Night Sky.css", "light",
          pageWith ("light", "href=\"themes/Night%20Sky.css\"", "href=\"themes/Night%20Sky.olvanto.css\"") },
        { "Own.css", "dark", pageWith ("dark", "href=\"themes/Own.css\"", "disabled") },
        { "Gone.css", "dark", pageWith ("dark", "href=\"studio.css\"", "href=\"olvanto.css\"") },
    };
    for (const auto& c : cases)
    {
        // Saving replaces the values of the case before, so the cases do not build on each other.
        choose (c.themeFile, c.mode);
        EXPECT_EQ (vorn::web::applyThemeToHtml (context, page), c.expected) << c.themeFile << " " << c.mode;
    }
}

// Nothing is saved here, so neither setting exists. The expected mode comes from the same system
// query, which lets the test hold on light and dark desktops alike.
TEST_F (ThemeRewriting, WithoutADarkModeSettingTheSystemDecides)
{
    const auto expected = juce::Desktop::getInstance().isDarkModeActive() ? "dark" : "light";
    EXPECT_EQ (vorn::web::applyThemeToHtml (context, page),
               pageWith (expected, "href=\"studio.css\"", "href=\"olvanto.css\""));
}

// Pieces are found by exact text: another letter case or single quotes do not match, and a text
// without any piece comes back unchanged.
TEST_F (ThemeRewriting, OnlyTheFirstOfEachPieceIsReplacedAndMissingOnesAreLeftOut)
{
    // The setting holds just a name. It is looked up on disk when the page is rewritten, so it can
    // be saved before the file exists.
    choose ("Plain.css", "dark");
    put (makerThemes(), "Plain.css");

    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        { "_theme_ _theme_", "dark _theme_" },
        { "href=\"studio.css\" href=\"studio.css\"", "href=\"themes/Plain.css\" href=\"studio.css\"" },
        { "<body class=\"_theme_\"><link href=\"olvanto.css\">", "<body class=\"dark\"><link href=\"olvanto.css\">" },
        { "<link HREF=\"studio.css\"><link href='olvanto.css'>_THEME_",
          "<link HREF=\"studio.css\"><link href='olvanto.css'>_THEME_" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (vorn::web::applyThemeToHtml (context, c.text), c.expected) << c.text;
}

// The text looked for is built from the context's layout id: with "ritmo" the first link is
// replaced and the "olvanto.css" link is left alone.
TEST_F (ThemeRewriting, TheLayoutPieceFollowsTheProductsLayoutId)
{
    vorn::web::ThemeContext other ("ritmo", "Ritmo");
    // A new context would otherwise take its installed themes from the folder beside the plug-in
    // instead of the scratch folder.
    other.installedThemeFolder = installedThemes();
    put (makerThemes(), "Plain.css");
    put (makerThemes(), "Plain.ritmo.css");
    choose ("Plain.css", "light");
    EXPECT_EQ (vorn::web::applyThemeToHtml (other, "href=\"ritmo.css\" href=\"olvanto.css\""),
               "href=\"themes/Plain.ritmo.css\" href=\"olvanto.css\"");
}

TEST_F (ThemeRewriting, ThemeFilesAreServedFromEveryFolderTypedByName)
{
    // The two files of one name differ in content, so the answer shows which folder it came from:
    // the maker folder wins.
    put (makerThemes(), "Night Sky.css", "maker");
    put (installedThemes(), "Night Sky.css", "installed");
    // With both "A+B.css" and "A B.css" on disk, a decoder that read a plus sign as a blank would
    // answer "blank" where "plus" is expected.
    put (installedThemes(), "A+B.css", "plus");
    put (installedThemes(), "A B.css", "blank");
    put (productThemes(), "Own.css", "product");
    put (makerThemes(), juce::String::fromUTF8 ("Caf\xc3\xa9.png"), "image");
    put (installedThemes(), "font.woff2", "font");
    put (makerThemes(), "empty.css", "");

    const struct
    {
        const char* request;
        const char* content;
        const char* mimeType;
    } cases[] = {
        { "Night%20Sky.css", "maker", "text/css" }, { "A%2BB.css", "plus", "text/css" },
        { "A+B.css", "plus", "text/css" },          { "A%20B.css", "blank", "text/css" },
        { "Own.css", "product", "text/css" },       { "Caf%C3%A9.png", "image", "image/png" },
        { "font.woff2", "font", "font/woff2" },     { "empty.css", "", "text/css" },
    };
    for (const auto& c : cases)
    {
        const auto resource = vorn::web::serveThemeFile (context, c.request);
        ASSERT_TRUE (resource.has_value()) << c.request;
        // The "?" is the content of none of the files, so a refusal cannot pass for the empty
        // stylesheet.
        EXPECT_EQ (served (c.request).value_or ("?"), c.content) << c.request;
        EXPECT_EQ (resource->mimeType, c.mimeType) << c.request;
    }
}

// The names are judged after decoding, so a raw and an escaped spelling share one fate:
// "sub%2Finner.css" becomes "sub/inner.css" and is refused like it. Bytes that are not valid UTF-8
// are refused too, such as C0 AE, an overlong spelling of the dot (0x2E), or E2 82, a three-byte
// character without its last byte.
TEST_F (ThemeRewriting, RequestsThatCouldLeaveAThemeFolderOrNameNoFileAnswerNothing)
{
    // Each refused request would find a file if it were followed.
    put (makerThemes(), "sub/inner.css", "inner");
    put (makerThemes(), ".hidden.css", "hidden");
    put (home.makerFolder(), ".settings.css", "outside");
    put (home.makerFolder(), "outside.css", "outside");
    put (makerThemes(), "C:x.css", "drive");
    put (makerThemes(), "a\\b.css", "backslash");
    put (makerThemes(), "Night.css", "night");
    // A folder with a stylesheet's name exists but is no file, so existence alone must not be
    // enough to be served.
    ASSERT_TRUE (makerThemes().getChildFile ("folder.css").createDirectory());

    for (const auto* request : { "sub/inner.css",   "sub%2Finner.css",
                                 "sub%2finner.css", "..%2Foutside.css",
                                 "../outside.css",  ".hidden.css",
                                 "%2Ehidden.css",   "..",
                                 "%2E%2E",          "C:x.css",
                                 "C%3Ax.css",       "a%5Cb.css",
                                 "a\\b.css",        "",
                                 "folder.css",      "Missing.css",
                                 "night.css",       "Night.css%00.png",
                                 "Night%C0%AE.css", "%C0%AE%C0%AEoutside.css",
                                 "%FF.css",         "%E2%82" })
        EXPECT_FALSE (vorn::web::serveThemeFile (context, request).has_value()) << request;

    // Without one request that succeeds, the loop above would also pass if nothing were served at
    // all.
    EXPECT_TRUE (vorn::web::serveThemeFile (context, "Night.css").has_value()) << "the fixture's own file is served";
}

// The bound is inclusive: a file of exactly that many bytes is served, one byte more is refused.
TEST_F (ThemeRewriting, FilesLargerThanTheServedBoundAreRefusedUnread)
{
    // Sparse: as large as they say, without their bytes on disk.
    const struct
    {
        const char* name;
        std::size_t size;
        bool served;
    } cases[] = {
        { "AtTheBound.woff2", vorn::web::maxServedThemeFileBytes, true },
        { "OneMore.woff2", vorn::web::maxServedThemeFileBytes + 1, false },
        { "Huge.css", vorn::web::maxServedThemeFileBytes * 64, false },
    };
    for (const auto& c : cases)
    {
        // The file is created empty first, because truncate can only resize a file that exists.
        const auto file = put (makerThemes(), c.name, "");
        ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), (off_t) c.size), 0) << c.name;
        const auto resource = vorn::web::serveThemeFile (context, c.name);
        EXPECT_EQ (resource.has_value(), c.served) << c.name;
        if (resource.has_value())
        {
            // An accepted file has to arrive at its full length, not cut short.
            EXPECT_EQ (resource->data.size(), c.size) << c.name;
        }
    }
}

// A second file without the tilde lies in the home folder with other content, so serving the wrong
// one would show in the text.
TEST_F (ThemeRewriting, AThemeWhoseNameStartsWithATildeIsLinkedAndServed)
{
    put (makerThemes(), "~Tilde.css", "tilde");
    put (home.folder, "Tilde.css", "the home folder's");
    choose ("~Tilde.css");
    EXPECT_EQ (vorn::web::applyThemeToHtml (context, page),
               pageWith ("light", "href=\"themes/~Tilde.css\"", "href=\"olvanto.css\""));
    for (const auto* request : { "~Tilde.css", "%7ETilde.css" })
        EXPECT_EQ (served (request).value_or ("?"), "tilde") << request;
}

// A percent sign counts as an escape only with two hex digits after it, in either case; "%4" and
// "%zz" stay as written. A result that is not valid UTF-8 or holds a null, "%C3" or "%00" for
// instance, becomes the empty name, and an empty name is served nothing.
TEST (ThemeRequestNames, EscapesAreDecodedAndPlusSignsKept)
{
    const struct
    {
        const char* request;
        const char* name;
    } cases[] = {
        { "Night%20Sky.css", "Night Sky.css" },
        { "A+B.css", "A+B.css" },
        { "A%2bB.css", "A+B.css" },
        { "100%.css", "100%.css" },
        { "%4", "%4" },
        { "%zz.css", "%zz.css" },
        { "Caf%C3%A9.css", "Caf\xc3\xa9.css" },
        { "Caf\xc3\xa9.css", "Caf\xc3\xa9.css" },
        { "%C3", "" },
        { "%00", "" },
        { "%C0%80", "" },
    };
    // Both sides go through fromUTF8 because one request carries its "é" as raw bytes instead of
    // escapes.
    for (const auto& c : cases)
        EXPECT_EQ (vorn::web::decodeThemeRequestName (juce::String::fromUTF8 (c.request)),
                   juce::String::fromUTF8 (c.name))
            << c.request;
}
