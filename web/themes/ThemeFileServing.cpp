#include "web/themes/ThemeFileServing.h"

#include "web/MimeTypes.h"
#include "web/Resources.h"
#include "web/themes/ThemeFileReading.h"
#include "web/themes/ThemeFolders.h"
#include "web/themes/ThemeRequestName.h"

namespace vorn::web
{
std::optional<webview::Resource> serveThemeFile (const ThemeContext& context, const juce::String& requestName)
{
    // The resolver refuses names that could leave a theme folder, also those that only decoding reveals ("%2F").
    bool productSpecific = false;
    const auto file = resolveThemeFile (context, decodeThemeRequestName (requestName), &productSpecific);
    if (file == juce::File())
        return std::nullopt;

    const auto bytes = readServedThemeFile (file);
    if (! bytes.has_value())
        return std::nullopt;
    return makeResource (bytes->getData(), bytes->getSize(), getMimeType (file.getFileName()));
}
} // namespace vorn::web
