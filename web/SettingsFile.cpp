#include "web/SettingsFile.h"

#include "web/RegularFile.h"
#include "platform/text/WellFormedUtf8.h"

#include <algorithm>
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

/** The framework's parser adds up the digits of a number's integer part in a 64-bit integer without checking for
    overflow (undefined behaviour), starting with whatever character follows a minus sign. Refuse what could
    overflow: more than 18 digits in a row, or a minus sign not followed by a digit (which is not JSON anyway). */
bool holdsNumberTooLongToParse (const char* text, std::size_t size) noexcept
{
    constexpr int maxDigitsInARow = 18; // 10^18 - 1 still fits in 63 bits
    int digitsInARow = 0;
    bool afterMinus = false;
    bool refused = false;

    forEachCharacterOutsideStrings (text, size,
                                    [&] (char c)
                                    {
                                        const bool digit = c >= '0' && c <= '9';
                                        digitsInARow = digit ? digitsInARow + 1 : 0;
                                        if (afterMinus && ! juce::CharacterFunctions::isWhitespace (c))
                                        {
                                            refused = refused || ! digit;
                                            afterMinus = false;
                                        }
                                        afterMinus = afterMinus || c == '-';
                                        refused = refused || digitsInARow > maxDigitsInARow;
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

juce::var parseSettingsObject (const void* data, std::size_t size)
{
    auto* text = static_cast<const char*> (data);
    if (text == nullptr || size > maxSettingsFileBytes)
        return {};

    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text))
    {
        text += 3;
        size -= 3;
    }

    if (! isWellFormedUtf8 (text, size) || getJsonNestingDepth (text, size) > maxSettingsNestingDepth
        || holdsNumberTooLongToParse (text, size))
        return {};

    const auto joined = joinEscapedSurrogatePairs (text, size);
    juce::var parsed;
    if (juce::JSON::parse (juce::String::fromUTF8 (joined.data(), (int) joined.size()), parsed).failed()
        || parsed.getDynamicObject() == nullptr)
        return {};
    return parsed;
}

juce::var readSettingsObject (const juce::File& file)
{
    if (! isRegularFile (file))
        return {};

    juce::FileInputStream in (file);
    if (! in.openedOk() || in.getTotalLength() > (juce::int64) maxSettingsFileBytes)
        return {};

    // One byte more than the bound, so a file that grew after the length was taken is still refused.
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, maxSettingsFileBytes + 1);
    if (in.getStatus().failed())
        return {};
    return parseSettingsObject (bytes.getData(), bytes.getSize());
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
