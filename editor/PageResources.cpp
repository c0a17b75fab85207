/*
 * Serves the page's files from data compiled into the plug-in, and hands requests under "/themes/"
 * to the caller's theme server. A request loses its query, then its leading folders one by one
 * until the rest matches an entry of a fixed table. HTML passes through the caller's rewriter on
 * the way out, while other files go out as their stored bytes. A path that matches nothing gives
 * an empty optional.
 */
#include "editor/PageResources.h"

#include "web/MimeTypes.h"
#include "web/Resources.h"

#include <BinaryData.h>

namespace
{
/** A compiled-in file by the path the page asks for it under. The binary data flattens names, so the
    symbols are named here, path by path; a file missing from the build does not compile. */
struct PageFile
{
    // Relative, without a leading slash, and compared with exact case.
    const char* path;
    const char* data;
    // Length of the data in bytes. It is passed on with the pointer, so binary files such as the
    // font need no terminator.
    int size;
};

// A new page file needs an entry here, or requests for it find nothing. The symbol drops folders
// and hyphens: "olvanto-views.css" is olvantoviews_css and "common/native.js" is native_js, so the
// path column is where the folder is kept. The order of entries does not matter, since a whole
// path has to match and no path occurs twice.
const PageFile pageFiles[] = {
    { "OlvantoUI.html", BinaryData::OlvantoUI_html, BinaryData::OlvantoUI_htmlSize },
    { "studio.css", BinaryData::studio_css, BinaryData::studio_cssSize },
    { "olvanto.css", BinaryData::olvanto_css, BinaryData::olvanto_cssSize },
    { "olvanto-views.css", BinaryData::olvantoviews_css, BinaryData::olvantoviews_cssSize },
    { "olvanto-panels.css", BinaryData::olvantopanels_css, BinaryData::olvantopanels_cssSize },
    { "olvanto-live-view.css", BinaryData::olvantoliveview_css, BinaryData::olvantoliveview_cssSize },
    { "olvanto-scale.css", BinaryData::olvantoscale_css, BinaryData::olvantoscale_cssSize },
    { "framework.css", BinaryData::framework_css, BinaryData::framework_cssSize },
    { "framework-base.css", BinaryData::frameworkbase_css, BinaryData::frameworkbase_cssSize },
    { "framework-controls.css", BinaryData::frameworkcontrols_css, BinaryData::frameworkcontrols_cssSize },
    { "framework-dialogs.css", BinaryData::frameworkdialogs_css, BinaryData::frameworkdialogs_cssSize },
    { "inter.css", BinaryData::inter_css, BinaryData::inter_cssSize },
    { "themes.js", BinaryData::themes_js, BinaryData::themes_jsSize },
    { "vorn.js", BinaryData::vorn_js, BinaryData::vorn_jsSize },
    { "dialogs.js", BinaryData::dialogs_js, BinaryData::dialogs_jsSize },
    { "olvanto.js", BinaryData::olvanto_js, BinaryData::olvanto_jsSize },
    { "common/native.js", BinaryData::native_js, BinaryData::native_jsSize },
    { "common/noteNames.js", BinaryData::noteNames_js, BinaryData::noteNames_jsSize },
    { "common/numbers.js", BinaryData::numbers_js, BinaryData::numbers_jsSize },
    { "controls/button.js", BinaryData::button_js, BinaryData::button_jsSize },
    { "controls/core.js", BinaryData::core_js, BinaryData::core_jsSize },
    { "controls/dispatch.js", BinaryData::dispatch_js, BinaryData::dispatch_jsSize },
    { "controls/field.js", BinaryData::field_js, BinaryData::field_jsSize },
    { "controls/knob.js", BinaryData::knob_js, BinaryData::knob_jsSize },
    { "controls/list.js", BinaryData::list_js, BinaryData::list_jsSize },
    { "controls/noteInput.js", BinaryData::noteInput_js, BinaryData::noteInput_jsSize },
    { "controls/radioGroup.js", BinaryData::radioGroup_js, BinaryData::radioGroup_jsSize },
    { "controls/range.js", BinaryData::range_js, BinaryData::range_jsSize },
    { "controls/shiftButtons.js", BinaryData::shiftButtons_js, BinaryData::shiftButtons_jsSize },
    { "controls/slider.js", BinaryData::slider_js, BinaryData::slider_jsSize },
    { "controls/toggle.js", BinaryData::toggle_js, BinaryData::toggle_jsSize },
    { "controls/value.js", BinaryData::value_js, BinaryData::value_jsSize },
    { "page/about.js", BinaryData::about_js, BinaryData::about_jsSize },
    { "page/backend.js", BinaryData::backend_js, BinaryData::backend_jsSize },
    { "page/bindings.js", BinaryData::bindings_js, BinaryData::bindings_jsSize },
    { "page/dom.js", BinaryData::dom_js, BinaryData::dom_jsSize },
    { "page/keys.js", BinaryData::keys_js, BinaryData::keys_jsSize },
    { "page/liveView.js", BinaryData::liveView_js, BinaryData::liveView_jsSize },
    { "page/liveViewDrawing.js", BinaryData::liveViewDrawing_js, BinaryData::liveViewDrawing_jsSize },
    { "page/midiExport.js", BinaryData::midiExport_js, BinaryData::midiExport_jsSize },
    { "page/models.js", BinaryData::models_js, BinaryData::models_jsSize },
    { "page/placement.js", BinaryData::placement_js, BinaryData::placement_jsSize },
    { "page/scaleKeyboard.js", BinaryData::scaleKeyboard_js, BinaryData::scaleKeyboard_jsSize },
    { "page/settings.js", BinaryData::settings_js, BinaryData::settings_jsSize },
    { "page/statusBar.js", BinaryData::statusBar_js, BinaryData::statusBar_jsSize },
    { "index.js", BinaryData::index_js, BinaryData::index_jsSize },
    { "check_native_interop.js", BinaryData::check_native_interop_js, BinaryData::check_native_interop_jsSize },
    { "InterVariable.woff2", BinaryData::InterVariable_woff2, BinaryData::InterVariable_woff2Size },
};

// Goes through the table from the start and compares complete paths. The pointer it returns refers
// to the static table and stays valid; nullptr means no match, which the caller takes as a sign to
// shorten the path.
const PageFile* findPageFile (const juce::String& path)
{
    for (const auto& file : pageFiles)
        if (path == file.path)
            return &file;
    return nullptr;
}
} // namespace

// Tries the theme folder first, then the compiled-in files.
std::optional<vorn::webview::Resource> PageResources::getResource (const juce::String& path,
                                                                   const PageRewriter& rewritePage,
                                                                   const ThemeFileServer& serveThemeFile)
{
    // The query goes first so that it cannot spoil a comparison: "/studio.css?v=2" is looked up as
    // "/studio.css". A path without a question mark stays whole.
    const auto withoutQuery = path.upToFirstOccurrenceOf ("?", false, false);

    static const juce::String themesPrefix { "/themes/" };
    // Counts just at the very start of the path: "/themes/a/b.css" asks the theme server for
    // "a/b.css", while "/x/themes/b.css" goes on to the table.
    if (withoutQuery.startsWith (themesPrefix))
        return serveThemeFile (withoutQuery.fromFirstOccurrenceOf (themesPrefix, false, false));

    // The longest tail of the path that names a page file wins: "/a/controls/slider.js" is
    // "controls/slider.js", "/a/vorn.js" is "vorn.js".
    auto rest = withoutQuery.trimCharactersAtStart ("/");
    // An empty path, "/" and a folder such as "/a/" ask for the default page.
    if (rest.isEmpty() || rest.endsWithChar ('/'))
        rest = defaultPage;
    const PageFile* file = nullptr;
    // Each miss drops the text up to the first slash. "x/y.js" becomes "y.js", and without a slash
    // left the next cut gives an empty string, which ends the loop. A wrong folder therefore does
    // no harm to a known name: "controls/studio.css" still finds "studio.css".
    while (file == nullptr && rest.isNotEmpty())
    {
        file = findPageFile (rest);
        if (file == nullptr)
            rest = rest.fromFirstOccurrenceOf ("/", false, false);
    }
    if (file == nullptr)
        return std::nullopt;

    // By now rest is the table path that matched, not the requested one, so the type follows the
    // file really served, including the default page.
    const auto mimeType = vorn::web::getMimeType (rest);
    // The page is decoded as UTF-8 because the rewriter works on text. Other files skip this step,
    // which would damage binary data.
    if (rest.endsWithIgnoreCase (".html"))
        return vorn::web::makeTextResource (rewritePage (juce::String::fromUTF8 (file->data, file->size)), mimeType);

    return vorn::web::makeResource (file->data, static_cast<size_t> (file->size), mimeType);
}
