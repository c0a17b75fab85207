#include "web/themes/ThemeAddresses.h"

namespace vorn::web
{
namespace
{
constexpr const char* themesPath = "themes/";
constexpr const char* builtInThemeHref = "studio.css";
} // namespace

juce::String escapeThemeFileName (const juce::String& fileName)
{
    // The parameter form keeps only "_-.~" besides letters and digits, so "+", "&", "#" and "%" are escaped too;
    // brackets stay, as the browser leaves them.
    return juce::URL::addEscapeChars (fileName, true, true);
}

juce::String getThemeHref (const ThemeEntry& theme)
{
    return theme.file.isEmpty() ? juce::String (builtInThemeHref) : themesPath + escapeThemeFileName (theme.file);
}

juce::String getLayoutHref (const ThemeContext& context, const ThemeEntry& theme)
{
    if (theme.productSpecific)
        return {};
    if (theme.layout.isNotEmpty())
        return themesPath + escapeThemeFileName (theme.layout);
    return context.layoutId + ".css";
}
} // namespace vorn::web
