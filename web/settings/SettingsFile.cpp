#include "web/settings/SettingsFile.h"

#include "platform/files/RegularFile.h"
#include "platform/text/WellFormedUtf8.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace vorn::web
{
namespace
{
constexpr int writeBufferBytes = 16384;

/** Calls visit with every byte of JSON text that lies outside string constants, as the framework's parser
    delimits them (double or single quotes, backslash escapes); a string's opening quote is passed, its content
    and closing quote are not. */
template <typename Visit>
void forEachCharacterOutsideStrings (const char* text, std::size_t size, Visit&& visit)
{
    char quote = 0; // the quote that opened the string constant we are in, or 0 outside strings
    for (std::size_t i = 0; i < size; ++i)
    {
        const char c = text[i];
        if (quote == 0)
        {
            if (c == '"' || c == '\'')
                quote = c;
            visit (c);
        }
        else if (c == '\\')
            ++i; // the escaped character never ends the string
        else if (c == quote)
            quote = 0;
    }
}

/** The framework's parser adds up the digits of a number's integer part in a 64-bit integer, starting with
    whatever character follows a minus sign, and those of its exponent in an int (to which it adds one for a
    nineteenth integer digit), both without checking for overflow (undefined behaviour); it passes over the
    digits of a fraction beyond the seventeenth. So only those two values are bounded, and a fraction of any
    length is read: the framework's own writer gives up to 20 fraction digits (0.0001234567890123457). A minus
    sign not followed by a digit (which is not JSON anyway) is refused too.
*/
bool holdsNumberTooLongToParse (const char* text, std::size_t size) noexcept
{
    constexpr auto maxInteger = (std::uint64_t) std::numeric_limits<std::int64_t>::max();
    constexpr auto maxExponent = (std::uint64_t) std::numeric_limits<int>::max() - 1;
    enum class Part
    {
        none,
        integer,
        fraction,
        exponentStart, // after the "e", where a sign may come
        exponent
    };

    auto part = Part::none;
    std::uint64_t value = 0; // of the integer part or of the exponent, kept from overflowing itself
    bool afterMinus = false;
    bool refused = false;

    const auto addDigit = [&] (char c, std::uint64_t bound)
    {
        const auto digit = (std::uint64_t) (c - '0');
        if (value > (bound - digit) / 10)
            refused = true;
        else
            value = value * 10 + digit;
    };

    forEachCharacterOutsideStrings (text, size,
                                    [&] (char c)
                                    {
                                        const bool digit = c >= '0' && c <= '9';
                                        if (afterMinus && ! juce::CharacterFunctions::isWhitespace (c))
                                        {
                                            refused = refused || ! digit;
                                            afterMinus = false;
                                        }

                                        if (digit)
                                        {
                                            if (part == Part::none)
                                            {
                                                part = Part::integer;
                                                value = 0;
                                            }
                                            else if (part == Part::exponentStart)
                                                part = Part::exponent;

                                            if (part == Part::integer)
                                                addDigit (c, maxInteger);
                                            else if (part == Part::exponent)
                                                addDigit (c, maxExponent);
                                        }
                                        else if (c == '.' && part == Part::integer)
                                            part = Part::fraction;
                                        else if ((c == 'e' || c == 'E')
                                                 && (part == Part::integer || part == Part::fraction))
                                        {
                                            part = Part::exponentStart;
                                            value = 0;
                                        }
                                        else if ((c == '-' || c == '+') && part == Part::exponentStart)
                                            part = Part::exponent;
                                        else
                                        {
                                            afterMinus = afterMinus || c == '-';
                                            part = Part::none;
                                        }
                                    });
    return refused || afterMinus;
}

int hexQuad (const char* digits) noexcept
{
    int value = 0;
    for (int k = 0; k < 4; ++k)
    {
        const int digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) digits[k]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

/** The framework's parser turns each escape of four hex digits into one character of its own, so a character
    beyond U+FFFF, which JSON (and the framework's own writer) escapes as a pair of surrogates, would read back as
    two lone surrogates: a theme named with an emoji would no longer be found. Joins each escaped pair inside
    string constants into the character's UTF-8 bytes first. */
std::string joinEscapedSurrogatePairs (const char* text, std::size_t size)
{
    constexpr std::size_t pairLength = 12; // two escapes of six characters
    std::string joined;
    joined.reserve (size);
    char quote = 0;

    for (std::size_t i = 0; i < size; ++i)
    {
        const char c = text[i];
        if (quote == 0 || c != '\\')
        {
            if (quote == 0 && (c == '"' || c == '\''))
                quote = c;
            else if (c == quote)
                quote = 0;
            joined += c;
            continue;
        }

        if (size - i >= pairLength && text[i + 1] == 'u' && text[i + 6] == '\\' && text[i + 7] == 'u')
        {
            const int high = hexQuad (text + i + 2), low = hexQuad (text + i + 8);
            if (high >= 0xd800 && high <= 0xdbff && low >= 0xdc00 && low <= 0xdfff)
            {
                const auto character = (juce::juce_wchar) (0x10000 + ((high - 0xd800) << 10) + (low - 0xdc00));
                char bytes[4];
                const auto count = juce::CharPointer_UTF8::getBytesRequiredFor (character);
                juce::CharPointer_UTF8 (bytes).write (character);
                joined.append (bytes, count);
                i += pairLength - 1;
                continue;
            }
        }
        // Any other escape stays as it is; the escaped character never ends the string.
        joined += c;
        if (i + 1 < size)
            joined += text[++i];
    }
    return joined;
}
} // namespace

int getJsonNestingDepth (const char* text, std::size_t size) noexcept
{
    int depth = 0;
    int deepest = 0;
    forEachCharacterOutsideStrings (text, size,
                                    [&] (char c)
                                    {
                                        if (c == '{' || c == '[')
                                            deepest = std::max (deepest, ++depth);
                                        else if ((c == '}' || c == ']') && depth > 0)
                                            --depth;
                                    });
    return deepest;
}

SettingsContent parseSettingsContent (const void* data, std::size_t size)
{
    using Kind = SettingsContent::Kind;
    auto* text = static_cast<const char*> (data);
    if (text == nullptr && size == 0)
        return { Kind::notAnObject, {} };
    if (text == nullptr || size > maxSettingsFileBytes)
        return { Kind::refused, {} };

    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text))
    {
        text += 3;
        size -= 3;
    }

    if (! isWellFormedUtf8 (text, size) || getJsonNestingDepth (text, size) > maxSettingsNestingDepth
        || holdsNumberTooLongToParse (text, size))
        return { Kind::refused, {} };

    const auto joined = joinEscapedSurrogatePairs (text, size);
    juce::var parsed;
    if (juce::JSON::parse (juce::String::fromUTF8 (joined.data(), (int) joined.size()), parsed).failed()
        || parsed.getDynamicObject() == nullptr)
        return { Kind::notAnObject, {} };
    return { Kind::object, parsed };
}

juce::var parseSettingsObject (const void* data, std::size_t size)
{
    return parseSettingsContent (data, size).object;
}

SettingsContent readSettingsContent (const juce::File& file)
{
    const auto content = readRegularFile (file, maxSettingsFileBytes);
    switch (content.outcome)
    {
        case FileContent::Outcome::read: return parseSettingsContent (content.bytes.getData(), content.bytes.getSize());
        case FileContent::Outcome::notRegularFile: return { SettingsContent::Kind::absent, {} };
        case FileContent::Outcome::tooLarge:
        case FileContent::Outcome::failed: break;
    }
    return { SettingsContent::Kind::refused, {} };
}

juce::var readSettingsObject (const juce::File& file)
{
    return readSettingsContent (file).object;
}

bool replaceSettingsFile (const juce::File& file, const juce::String& text)
{
    // The framework's replaceWithText does the same but swaps the temporary file in even when writing it failed
    // (a full disk), which would replace a good file by a truncated one and answer true.
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temporary.getFile(), writeBufferBytes);
        if (! out.openedOk() || ! out.writeText (text, false, false, "\r\n"))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace vorn::web
