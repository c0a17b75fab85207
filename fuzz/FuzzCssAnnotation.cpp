// Reads annotations from arbitrary stylesheet bytes and compares the answers with a plain transcription of the
// rule (string searches from the start of every comment and line), which is slow on large texts but easy to
// check by eye; the product's reader must agree with it on every input and must not depend on how the
// characters were encoded.
#include "web/themes/CssAnnotation.h"

#include <cstddef>
#include <cstdint>

namespace
{
void require (bool condition)
{
    if (! condition)
        __builtin_trap();
}

juce::String reference (const juce::String& text, const juce::String& key)
{
    const auto tag = "@" + key;
    for (int open = text.indexOf ("/*"); open >= 0;)
    {
        const int begin = open + 2;
        const int close = text.indexOf (begin, "*/");
        const auto comment = close < 0 ? text.substring (begin) : text.substring (begin, close);

        for (int at = comment.indexOf (tag); at >= 0; at = comment.indexOf (at + 1, tag))
        {
            const int after = at + tag.length();
            if (after >= comment.length() || ! juce::CharacterFunctions::isWhitespace (comment[after]))
                continue;

            const int lineStart = comment.substring (0, at).lastIndexOfChar ('\n') + 1;
            auto lead = comment.substring (lineStart, at).trim();
            while (lead.startsWithChar ('*'))
                lead = lead.substring (1);
            if (lead.isNotEmpty())
                continue;

            int lineEnd = comment.indexOfChar (after, '\n');
            if (lineEnd < 0)
                lineEnd = comment.length();
            const auto value = comment.substring (after, lineEnd).trim();
            if (value.isNotEmpty())
                return value;
        }

        if (close < 0)
            return {};
        open = text.indexOf (close + 2, "/*");
    }
    return {};
}

/** The same characters, each encoded afresh: the framework reads a stylesheet's bytes as UTF-8 when its lenient
    check passes, which lets overlong forms into a string that its substring operations then miscopy, so the
    transcription works on the re-encoded text. */
juce::String reencoded (const juce::String& text)
{
    juce::String result;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        result += juce::String::charToString (p.getAndAdvance());
    return result;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    // As a stylesheet read from disk becomes text.
    const auto text = juce::String::createStringFromData (data, (int) size);
    const auto clean = reencoded (text);
    for (const auto* key : { "theme", "expanded", "compact", "t", "" })
    {
        const auto value = vorn::web::readCssAnnotation (text, key);
        require (value == vorn::web::readCssAnnotation (clean, key));
        require (value == reference (clean, key));
        require (value == value.trim() && ! value.containsChar ('\n'));
    }
    return 0;
}
