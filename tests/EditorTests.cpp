// The editor window built as a host builds it, with its web view headless: the relays it binds and the
// size it opens at.
#include "editor/OlvantoAudioProcessorEditor.h"
#include "processor/shell/OlvantoAudioProcessor.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScratchHome.h"

#include <gtest/gtest.h>

namespace
{
// The relays the page binds, by kind, in the order the editor must register them.
const std::vector<juce::String> sliderIds {
    "velocitylo", "velocitymid",  "velocityhi", "continuity",  "minduration", "maxduration", "temperature", "topp",
    "variation",  "lock",         "repeat",     "density",     "minnote",     "maxnote",     "minvelbd",    "minvelsd",
    "minvelch",   "minveloh",     "minvelpc1",  "minvelpc2",   "notebd",      "notesd",      "notech",      "noteoh",
    "notelt",     "notemt",       "noteht",     "noters",      "notecp",      "notecb",      "notecy",      "maxpoly",
    "inversion",  "playeverybar", "shiftbar",   "learnchannel"
};
const std::vector<juce::String> toggleIds {
    "norest", "fourfloor", "acidstyle", "barboundary", "keepbars", "chordhold"
};
const std::vector<juce::String> comboBoxIds { "model", "exportbars", "scalemode", "learnmode", "drumkit" };

// A template because the three relay lists hold pointers to different types; all it needs of an
// element is getName(). The order is kept, as the tests compare it.
template <typename Relays>
std::vector<juce::String> namesOf (const Relays& relays)
{
    std::vector<juce::String> names;
    for (const auto& relay : relays)
        names.push_back (relay->getName());
    return names;
}

class EditorTest : public olvanto::test::EditorFixture
{
protected:
    // Writes the product's own settings, which hold the view size. The theme is chosen in a
    // different file, .settings directly in the maker folder. A failed ASSERT leaves this helper
    // only, so the calling test goes on with its failure recorded.
    void writeProductSettings (const juce::String& text)
    {
        const auto file = home.makerFolder().getChildFile ("Olvanto/.settings");
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (text));
    }

    // The id has to name an existing parameter, since the result is a reference. The check prints
    // the id, which tells the loops' failures apart.
    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* found = processor.parameters.getParameter (id);
        EXPECT_NE (found, nullptr) << id;
        return *found;
    }
};
} // namespace

TEST_F (EditorTest, TheHostIsOfferedTheEditor)
{
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (open().isResizable());
}

TEST_F (EditorTest, RelaysComeInTableOrderAndNoneForTheScaleOrTheFourOnTheFloorStyle)
{
    auto& view = open();
    // Comparing the vectors checks number, names and order at once. The order matters because
    // other tests here pair relays and ids by index.
    EXPECT_EQ (namesOf (view.getSliderRelays()), sliderIds);
    EXPECT_EQ (namesOf (view.getToggleRelays()), toggleIds);
    EXPECT_EQ (namesOf (view.getComboBoxRelays()), comboBoxIds);

    // These three parameters exist in the processor but must have no relay. The lists were just
    // shown to equal the relays' names, so searching the lists is enough.
    for (const auto* unbound : { "fourstyle", "scaleroot", "scale" })
    {
        EXPECT_NE (processor.parameters.getParameter (unbound), nullptr) << unbound;
        for (const auto* names : { &sliderIds, &toggleIds, &comboBoxIds })
            EXPECT_EQ (std::find (names->begin(), names->end(), unbound), names->end()) << unbound;
    }
}

TEST_F (EditorTest, EachRelayIsBoundToTheParameterOfItsName)
{
    // Every bound parameter is moved away from its default first, each to a value of its own, so a relay
    // bound to the wrong parameter shows the wrong value.
    std::vector<juce::String> ids = sliderIds;
    ids.insert (ids.end(), toggleIds.begin(), toggleIds.end());
    ids.insert (ids.end(), comboBoxIds.begin(), comboBoxIds.end());
    for (size_t i = 0; i < ids.size(); ++i)
    {
        auto& p = parameter (ids[i]);
        // The fractions run from 1/11 to 10/11 and so stay clear of both ends of the range; index
        // 6, for example, gives 42 % 10 + 1 = 3, or 3/11. As 7 and 10 share no factor, ten
        // neighbouring indexes get ten different fractions. Converting to the plain value and back
        // snaps the fraction to a value the parameter can really take.
        p.setValueNotifyingHost (p.convertTo0to1 (p.convertFrom0to1 ((float) ((i * 7) % 10 + 1) / 11.0f)));
    }
    // Messages posted by the changes are delivered before the editor is built, so the relays have
    // to pick the values up when it opens.
    pumpMessages();

    auto& view = open();
    // Slider relays hold the plain value, so the parameter's normalised value is converted before
    // the comparison. Combo box relays further down hold the normalised value and are compared
    // directly, and a toggle is on from 0.5 upwards.
    for (size_t i = 0; i < sliderIds.size(); ++i)
    {
        auto& p = parameter (sliderIds[i]);
        EXPECT_FLOAT_EQ (view.getSliderRelays()[i]->getValue(), p.convertFrom0to1 (p.getValue())) << sliderIds[i];
    }
    for (size_t i = 0; i < toggleIds.size(); ++i)
        EXPECT_EQ (view.getToggleRelays()[i]->getToggleState(), parameter (toggleIds[i]).getValue() >= 0.5f)
            << toggleIds[i];
    for (size_t i = 0; i < comboBoxIds.size(); ++i)
        EXPECT_FLOAT_EQ (view.getComboBoxRelays()[i]->getValue(), parameter (comboBoxIds[i]).getValue())
            << comboBoxIds[i];

    // And from then on they follow: the host moves a parameter, its relay moves with it.
    auto& temperature = parameter ("temperature");
    temperature.setValueNotifyingHost (temperature.convertTo0to1 (1.7f));
    pumpMessages();
    // Index 6 is temperature's place in sliderIds and has to change if an id is inserted before
    // it. The tolerance covers the trip through the 0..1 range in float.
    EXPECT_NEAR (view.getSliderRelays()[6]->getValue(), 1.7f, 1e-4f);
}

TEST_F (EditorTest, TheWindowOpensCompactOrExpandedAsTheSettingSays)
{
    // The number 1 counts as true and 0 as false. A key in other letter case, a missing key,
    // broken JSON, an array at the top level and an empty file all fall back to the compact size.
    const struct
    {
        const char* settings; // nullptr: no settings file at all
        int width, height;
    } cases[] = {
        { nullptr, 832, 520 },
        { "{\"expandedView\": true}", 1240, 785 },
        { "{\"expandedView\": 1}", 1240, 785 },
        { "{\"liveFold\": true, \"expandedView\": true}", 1240, 785 },
        { "{\"expandedView\": false}", 832, 520 },
        { "{\"expandedView\": 0}", 832, 520 },
        { "{\"ExpandedView\": true}", 832, 520 },
        { "{\"liveFold\": true}", 832, 520 },
        { "{\"expandedView\": tru", 832, 520 },
        { "[true]", 832, 520 },
        { "", 832, 520 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.settings == nullptr ? "no file" : c.settings);
        // Removes the file of the row before, so that the row without settings really finds none
        // and no row inherits another's value.
        home.makerFolder().deleteRecursively();
        if (c.settings != nullptr)
            writeProductSettings (c.settings);
        auto& view = open();
        EXPECT_EQ (view.getWidth(), c.width);
        EXPECT_EQ (view.getHeight(), c.height);
        EXPECT_EQ (view.getWebView().getBounds(), view.getLocalBounds());
    }
}

TEST_F (EditorTest, AResizeKeepsThePositionAndTheWebViewFillsTheWindow)
{
    auto& view = open();
    // A position away from the origin is needed: at 0, 0 a resize that reset the position would go
    // unnoticed.
    view.setTopLeftPosition (30, 40);
    view.applyViewSize (true);
    EXPECT_EQ (view.getBounds(), juce::Rectangle<int> (30, 40, 1240, 785));
    // Child bounds are relative to the window, so the web view starts at 0, 0 although the window
    // is at 30, 40.
    EXPECT_EQ (view.getWebView().getBounds(), juce::Rectangle<int> (0, 0, 1240, 785));
    view.applyViewSize (false);
    EXPECT_EQ (view.getBounds(), juce::Rectangle<int> (30, 40, 832, 520));
    EXPECT_EQ (view.getWebView().getBounds(), juce::Rectangle<int> (0, 0, 832, 520));
}

TEST_F (EditorTest, EditorsOpenedAndClosedOneAfterAnotherEachServeThePage)
{
    // Fifty, as a session in a host may open the window; under the sanitizers this is the leak and
    // lifetime check of the editor's members (relays, web view and server, attachments).
    for (int i = 0; i < 50; ++i)
    {
        auto& view = open();
        EXPECT_TRUE (view.getWebView().getRootUrl().startsWith ("http://127.0.0.1:"));
        EXPECT_EQ (view.getSliderRelays().size(), sliderIds.size());
        // The editor is destroyed before the messages are pumped, so a callback it left behind
        // runs while the object is already gone and shows up under the sanitizers.
        editor.reset();
        pumpMessages();
    }
}

TEST_F (EditorTest, TheWindowTakesTheSizesTheThemesLayoutAnnotates)
{
    const auto themes = home.makerFolder().getChildFile ("Themes");
    ASSERT_TRUE (themes.createDirectory());
    ASSERT_TRUE (themes.getChildFile ("Night.css").replaceWithText ("body {}"));
    // The layout file shares the theme's base name, and its size annotation stands inside a CSS
    // comment. It names an expanded size only, so the compact size has to come from the defaults.
    ASSERT_TRUE (themes.getChildFile ("Night.olvanto.css").replaceWithText ("/*\n * @expanded 1000x700\n */"));
    ASSERT_TRUE (home.makerFolder().getChildFile (".settings").replaceWithText ("{\"themeFile\": \"Night.css\"}"));

    writeProductSettings ("{\"expandedView\": true}");
    auto& view = open();
    // Only the size is under test, so the origin is removed before comparing.
    EXPECT_EQ (view.getBounds().withZeroOrigin(), juce::Rectangle<int> (1000, 700));
    view.applyViewSize (false);
    EXPECT_EQ (view.getBounds().withZeroOrigin(), juce::Rectangle<int> (832, 520)) << "no compact size annotated";

    // The page asks for the size again after a theme change: the built-in theme has the default sizes.
    ASSERT_TRUE (home.makerFolder().getChildFile (".settings").replaceWithText ("{\"themeFile\": \"\"}"));
    // The same editor is still open, so the theme setting must be read again at this call; a size
    // remembered from opening would still be 1000 by 700.
    view.applyViewSize (true);
    EXPECT_EQ (view.getBounds().withZeroOrigin(), juce::Rectangle<int> (1240, 785));
}

TEST_F (EditorTest, ThePageAndTheThemeFilesFollowTheChosenTheme)
{
    const auto themes = home.makerFolder().getChildFile ("Themes");
    ASSERT_TRUE (themes.createDirectory());
    // The space in the name forces the link in the page to be percent-encoded and the request to
    // be decoded again. The text is 20 bytes long, the size checked below.
    ASSERT_TRUE (themes.getChildFile ("Night Sky.css").replaceWithText ("body { color: red; }"));
    ASSERT_TRUE (home.makerFolder()
                     .getChildFile (".settings")
                     .replaceWithText ("{\"themeFile\": \"Night Sky.css\", \"theme\": \"dark\"}"));
    auto& view = open();

    const auto page = view.getResource ("/?v=2");
    ASSERT_TRUE (page.has_value());
    // The data is a run of bytes with its own size, so the length is passed along instead of
    // relying on a terminating zero.
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (page->data.data()),
                                              (int) page->data.size());
    EXPECT_TRUE (text.contains ("<body class=\"dark loading\">"));
    EXPECT_TRUE (text.contains ("id=\"theme-css\" href=\"themes/Night%20Sky.css\""));
    // No layout file was written beside this theme, so the page links the standard one.
    EXPECT_TRUE (text.contains ("id=\"layout-css\" href=\"olvanto.css\""));

    const auto stylesheet = view.getResource ("/themes/Night%20Sky.css?v=2");
    ASSERT_TRUE (stylesheet.has_value());
    EXPECT_EQ (stylesheet->mimeType, "text/css");
    EXPECT_EQ (stylesheet->data.size(), 20u);
    // Decoded, this path is ../.settings, which from the Themes folder is the settings file
    // written above. It exists, but the request must be answered with no resource.
    EXPECT_FALSE (view.getResource ("/themes/..%2F.settings").has_value());
    EXPECT_FALSE (view.getResource ("/themes/.settings").has_value());
}
