/*
 * Points a page at the current theme by plain text replacement, one occurrence per piece, without
 * parsing the HTML. One ThemeEntry supplies both addresses, so the stylesheet and the layout
 * belong to the same theme.
 */
#include "web/themes/PageRewriting.h"

#include "web/themes/ThemeAddresses.h"
#include "web/themes/ThemeSettings.h"
#include "web/themes/Themes.h"

namespace vorn::web
{
namespace
{
juce::String replaceFirst (const juce::String& text, const juce::String& piece, const juce::String& replacement)
{
    const auto at = text.indexOf (piece);
    if (at < 0)
        return text;
    return text.replaceSection (at, piece.length(), replacement);
}

juce::String hrefAttribute (const juce::String& address)
{
    return "href=\"" + address + "\"";
}
} // namespace

juce::String applyThemeToHtml (const ThemeContext& context, const juce::String& pageText)
{
    const auto theme = getCurrentTheme (context);
    const auto layoutHref = getLayoutHref (context, theme);

    // The addresses are escaped file names, so they can hold no quote that would end the attribute.
    auto text = replaceFirst (pageText, "_theme_", isDarkMode (context) ? "dark" : "light");
    text = replaceFirst (text, hrefAttribute ("studio.css"), hrefAttribute (getThemeHref (theme)));
    // With layoutId "wide" and a shared theme Night.css that has a layout, href="wide.css" becomes
    // href="themes/Night.wide.css". An empty address removes the href altogether, leaving the
    // element no layout to load.
    text = replaceFirst (text, hrefAttribute (context.layoutId + ".css"),
                         layoutHref.isNotEmpty() ? hrefAttribute (layoutHref) : juce::String ("disabled"));
    return text;
}
} // namespace vorn::web
