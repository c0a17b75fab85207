#pragma once

#include "web/themes/ThemeContext.h"

namespace vorn::web
{
/** A window size in pixels. */
struct WindowSize
{
    int width = 0;
    int height = 0;

    bool operator== (const WindowSize& other) const noexcept { return width == other.width && height == other.height; }
};

/** The editor's window size for the compact or the expanded view as the current theme asks for it: the "compact"
    or "expanded" annotation of a product-specific theme's own stylesheet, or of a shared theme's layout, when
    its value is a width and a height of 400 to 4000 written in digits with one "x", "X", blank or tab between
    them; in every other case defaultSize. Reads the settings and the stylesheet anew. Message thread. */
WindowSize getThemeWindowSize (const ThemeContext& context, bool expanded, WindowSize defaultSize);
} // namespace vorn::web
