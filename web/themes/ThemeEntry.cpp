/*
 * Builds the entry whose empty file name marks the built-in theme.
 */
#include "web/themes/ThemeEntry.h"

namespace vorn::web
{
ThemeEntry getBuiltInTheme()
{
    return { {}, "Studio", {}, false };
}
} // namespace vorn::web
