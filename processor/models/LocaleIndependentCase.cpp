/*
 * Maps case one code point at a time without consulting the locale the process has set. Both
 * public mappings run through mapCase, which uses the C library's wide-character functions with a
 * locale of its own, or the ASCII functions when that locale could not be made. The comparison
 * lower-cases both sides and compares the results.
 */
#include "processor/models/LocaleIndependentCase.h"

#include <locale.h>
#include <wctype.h>

namespace
{
/** The Unicode locale of the C library, made once and never changed; null when the library has none. */
locale_t unicodeLocale()
{
    // A local static is initialised once even when several threads arrive together; a null result
    // is kept too.
    static const locale_t locale = newlocale (LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t> (nullptr));
    return locale;
}

juce::juce_wchar asciiLower (juce::juce_wchar c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

juce::juce_wchar asciiUpper (juce::juce_wchar c)
{
    return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
}

template <typename UnicodeMap, typename AsciiMap>
juce::String mapCase (const juce::String& text, UnicodeMap unicodeMap, AsciiMap asciiMap)
{
    const auto locale = unicodeLocale();
    juce::String result;
    // Only a starting size: a mapped character may need more UTF-8 bytes than its source.
    result.preallocateBytes (text.getNumBytesAsUTF8());
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // One character comes out for each one read, so mappings that would lengthen the text are
        // not applied.
        result += locale != nullptr ? static_cast<juce::juce_wchar> (unicodeMap (static_cast<wint_t> (c), locale))
                                    : asciiMap (c);
    }
    return result;
}
} // namespace

juce::String localeIndependentLowerCase (const juce::String& text)
{
    return mapCase (text, towlower_l, asciiLower);
}

juce::String localeIndependentUpperCase (const juce::String& text)
{
    return mapCase (text, towupper_l, asciiUpper);
}

bool equalsIgnoringCaseInAnyLocale (const juce::String& a, const juce::String& b)
{
    return localeIndependentLowerCase (a) == localeIndependentLowerCase (b);
}
