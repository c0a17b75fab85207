#include "web/themes/ThemeWindowSize.h"

#include "web/themes/CssAnnotation.h"
#include "web/themes/ThemeFileReading.h"
#include "web/themes/ThemeFolders.h"
#include "web/themes/Themes.h"

#include <optional>

namespace vorn::web
{
namespace
{
constexpr int smallestSide = 400;
constexpr int largestSide = 4000;

/** A run of digits as a number, saturating just past the largest side, so that any number too large for the
    window (also one too large for an int) reads as out of range without overflowing. */
std::optional<int> readSide (const juce::String& digits)
{
    if (digits.isEmpty() || ! digits.containsOnly ("0123456789"))
        return std::nullopt;

    int value = 0;
    for (const auto c : digits)
        value = juce::jmin (value * 10 + (int) (c - '0'), largestSide + 1);
    return value;
}

std::optional<WindowSize> readWindowSize (const juce::String& annotation)
{
    // A lone separator only: blanks around the "x" leave an empty piece between two separators.
    const auto value = annotation.replaceCharacters ("xX", "  ").trim();
    const auto pieces = juce::StringArray::fromTokens (value, " \t\r\n", "");
    if (pieces.size() != 2)
        return std::nullopt;

    const auto width = readSide (pieces[0]);
    const auto height = readSide (pieces[1]);
    if (! width || ! height)
        return std::nullopt;

    const auto inRange = [] (int side) { return side >= smallestSide && side <= largestSide; };
    if (! inRange (*width) || ! inRange (*height))
        return std::nullopt;
    return WindowSize { *width, *height };
}
} // namespace

WindowSize getThemeWindowSize (const ThemeContext& context, bool expanded, WindowSize defaultSize)
{
    const auto theme = getCurrentTheme (context);

    // A product-specific theme carries its sizes itself; a shared one in its layout for this product.
    juce::File stylesheet;
    if (theme.productSpecific)
    {
        bool productSpecific = false;
        stylesheet = resolveThemeFile (context, theme.file, &productSpecific);
    }
    else if (theme.layout.isNotEmpty())
    {
        stylesheet = resolveThemeFile (context, theme.layout, nullptr);
    }
    if (stylesheet == juce::File())
        return defaultSize;

    const auto size = readWindowSize (
        readCssAnnotation (readStylesheetHead (stylesheet), expanded ? "expanded" : "compact"));
    return size.value_or (defaultSize);
}
} // namespace vorn::web
