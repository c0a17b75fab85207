// The editor's page over its real loopback server with settings and theme files from outside: settings files the
// framework writes are read and kept by the page's writes, and theme file names reach the theme folders decoded
// exactly once, whatever they hold.
#include "platform/files/FolderEntries.h"
#include "tests/support/EditorPage.h"
#include "tests/support/SettingsKeys.h"
#include "web/themes/ThemeAddresses.h"
#include "web/themes/ThemeFileReading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <unistd.h>

using namespace olvanto::test;

namespace
{
constexpr const char* succeeded = R"({"success": true})";

/** The page's HTTP answers as they arrive, the request targets sent exactly as written. */
struct ServedPage : EditorPage
{
    ServedPage() { client->client.set_url_encode (false); }

    httplib::Result get (const std::string& below)
    {
        return whilePumping ([&] { return client->get (below); });
    }

    juce::File makerSettings() const { return home.makerFolder().getChildFile (".settings"); }
    juce::File makerThemes() const { return home.makerFolder().getChildFile ("Themes"); }

    void putTheme (const juce::String& name, const std::string& content) const
    {
        ASSERT_TRUE (makerThemes().createDirectory());
        const auto file = vorn::getFolderEntry (makerThemes(), name);
        ASSERT_TRUE (file.replaceWithData (content.data(), content.size())) << name;
    }
};

} // namespace

TEST (ServedThemesAndSettings, ASharedSettingsFileWithLongFractionsDecidesThePageAndKeepsItsKeys)
{
    for (const auto* zoom : { "0.0001234567890123457", "1.0e-5", "-0.000999999999999999999999", "9223372036854775807" })
    {
        ServedPage page;
        const auto text = std::string (R"({"theme": "dark", "zoom": )") + zoom + "}";
        ASSERT_TRUE (page.home.makerFolder().createDirectory());
        ASSERT_TRUE (page.makerSettings().replaceWithText (text));

        const auto served = page.get ("");
        ASSERT_TRUE (served) << zoom;
        EXPECT_NE (served->body.find (R"(<body class="dark loading">)"), std::string::npos) << zoom;

        EXPECT_EQ (jsonText (page.call ("selectTheme", R"([""])")), succeeded) << zoom;
        EXPECT_EQ (keysOf (page.makerSettings()), juce::StringArray ("theme", "zoom", "themeFile")) << zoom;
        // The framework writes 16 significant digits: the value is kept, to its last digit or so.
        const auto before = (double) juce::JSON::parse (juce::String (text))["zoom"];
        const auto after = (double) juce::JSON::parse (page.makerSettings().loadFileAsString())["zoom"];
        EXPECT_NEAR (after, before, std::abs (before) * 1.0e-15) << zoom;
    }
}

TEST (ServedThemesAndSettings, ASharedSettingsFileRefusedUnreadIsKeptAndTheChoiceRefused)
{
    for (const auto* big : { "92233720368547758070", "1e99999999999" })
    {
        ServedPage page;
        const auto text = std::string (R"({"theme": "dark", "big": )") + big + "}";
        ASSERT_TRUE (page.home.makerFolder().createDirectory());
        ASSERT_TRUE (page.makerSettings().replaceWithText (text));

        ASSERT_TRUE (page.get (""));
        EXPECT_EQ (jsonText (page.call ("selectTheme", R"(["Night.css"])")),
                   R"({"success": false, "error": "Could not save the theme"})")
            << big;
        EXPECT_EQ (jsonText (page.call ("setDarkMode", R"([false])")),
                   R"({"success": false, "error": "Could not save dark mode"})")
            << big;
        EXPECT_EQ (page.makerSettings().loadFileAsString().toStdString(), text) << big;
    }
}

TEST (ServedThemesAndSettings, ThemeFileNamesAreDecodedOnceWhateverTheyHold)
{
    ServedPage page;
    // Each name, and the decoys a second decoding or a lost escape would reach instead.
    const char* names[] = { "a%41.css", "q?x.css",         "h#1.css",    "p+q.css", "sp ace.css",
                            "100%.css", "Caf\xc3\xa9.css", "~Tilde.css", "%2F.css", "%00.css" };
    for (const auto* name : names)
        page.putTheme (juce::String::fromUTF8 (name), std::string ("theme ") + name);
    for (const auto* decoy : { "aA.css", "q", "h", "p q.css" })
        page.putTheme (decoy, "decoy");

    // As the page links them, and as the page finds them in the theme list.
    for (const auto* name : names)
    {
        const auto href = vorn::web::getThemeHref ({ juce::String::fromUTF8 (name), {}, {}, false });
        const auto served = page.get (href.toStdString());
        ASSERT_TRUE (served) << name;
        EXPECT_EQ (served->status, 200) << name << " as " << href;
        EXPECT_EQ (served->body, std::string ("theme ") + name) << name << " as " << href;
    }
    const auto listed = jsonText (page.call ("getThemes", "[]"));
    EXPECT_NE (listed.find (R"("file": "~Tilde.css")"), std::string::npos) << listed;
    EXPECT_NE (listed.find (R"("href": "themes/a%2541.css")"), std::string::npos) << listed;

    // Requests as a page or another program could spell them.
    const struct
    {
        const char* target;
        const char* body; // empty: refused
    } requests[] = {
        { "themes/a%2541.css", "theme a%41.css" },
        { "themes/q%3Fx.css", "theme q?x.css" },
        { "themes/q?x.css", "decoy" }, // a bare "?" starts the query
        { "themes/h%231.css", "theme h#1.css" },
        { "themes/p+q.css", "theme p+q.css" },
        { "themes/p%2Bq.css", "theme p+q.css" },
        { "themes/p%20q.css", "decoy" },
        { "themes/sp%20ace.css", "theme sp ace.css" },
        { "themes/Caf%C3%A9.css", "theme Caf\xc3\xa9.css" },
        { "themes/Caf%c3%a9.css", "theme Caf\xc3\xa9.css" },
        { "themes/%7ETilde.css", "theme ~Tilde.css" },
        { "themes/~Tilde.css", "theme ~Tilde.css" },
        { "themes/%252F.css", "theme %2F.css" },
        { "themes/%2500.css", "theme %00.css" },
        { "themes/100%.css", "theme 100%.css" },
        { "themes/aA.css%00.png", "" },
        { "themes/%00.css", "" },
        { "themes/%2F.css", "" },
        { "themes%2FaA.css", "" },
        { "themes%2faA.css", "" },
        { "themes/..%2F.settings", "" },
        { "themes/%2E%2E%2FThemes%2FaA.css", "" },
        { "themes/Caf%E9.css", "" },
        { "themes/Caf%C3.css", "" },
    };
    for (const auto& r : requests)
    {
        const auto served = page.get (r.target);
        ASSERT_TRUE (served) << r.target;
        EXPECT_EQ (served->status, *r.body != 0 ? 200 : 404) << r.target;
        EXPECT_EQ (served->body, r.body) << r.target;
    }
}

TEST (ServedThemesAndSettings, AThemeFileOverTheServedBoundIsRefusedAndTheChosenHugeThemeStillNamesThePage)
{
    ServedPage page;
    page.putTheme ("Huge.css", "/* @theme Huge */ body {}");
    const auto huge = page.makerThemes().getChildFile ("Huge.css");
    // Sparse: as large as it says, without its bytes on disk.
    ASSERT_EQ (::truncate (huge.getFullPathName().toRawUTF8(), (off_t) vorn::web::maxServedThemeFileBytes * 8), 0);

    EXPECT_EQ (jsonText (page.call ("selectTheme", R"(["Huge.css"])")), succeeded);
    const auto served = page.get ("");
    ASSERT_TRUE (served);
    EXPECT_NE (served->body.find (R"(href="themes/Huge.css")"), std::string::npos);
    EXPECT_EQ (page.get ("themes/Huge.css")->status, 404);
}
