#include "web/themes/ThemeRequestName.h"

#include "platform/text/WellFormedUtf8.h"

#include <vector>

namespace vorn::web
{
juce::String decodeThemeRequestName (const juce::String& requestName)
{
    // Decoded here rather than by the framework's URL decoder, which turns "+" into a blank and builds its answer
    // from whatever bytes the escapes spell: an overlong or cut sequence then makes a string that miscounts its
    // own bytes. Such a name could never be a theme file's, so it is refused instead.
    const auto* text = requestName.toRawUTF8();
    const auto size = requestName.getNumBytesAsUTF8();

    std::vector<char> bytes;
    bytes.reserve (size);
    for (size_t i = 0; i < size; ++i)
    {
        if (text[i] == '%' && i + 2 < size)
        {
            const auto high = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (juce::uint8) text[i + 1]);
            const auto low = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (juce::uint8) text[i + 2]);
            if (high >= 0 && low >= 0)
            {
                bytes.push_back ((char) ((high << 4) | low));
                i += 2;
                continue;
            }
        }
        bytes.push_back (text[i]);
    }

    if (bytes.empty() || ! isWellFormedUtf8 (bytes.data(), bytes.size()))
        return {};
    return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
}
} // namespace vorn::web
