#include "web/themes/CssAnnotation.h"

#include <algorithm>
#include <string>

namespace vorn::web
{
namespace
{
using Text = std::basic_string<juce::juce_wchar>;

Text toCodePoints (const juce::String& s)
{
    Text text;
    text.reserve ((size_t) s.length());
    for (auto p = s.getCharPointer(); ! p.isEmpty();)
        text.push_back (p.getAndAdvance());
    return text;
}

constexpr auto none = std::basic_string<juce::juce_wchar>::npos;

/** The first occurrence of what within [from, end), or none: searches never run past the comment at hand, so
    a text of many comments is still read in linear time. */
size_t findWithin (const Text& text, const Text& what, size_t from, size_t end)
{
    if (from >= end)
        return none;
    const auto last = text.begin() + (std::ptrdiff_t) end;
    const auto found = std::search (text.begin() + (std::ptrdiff_t) from, last, what.begin(), what.end());
    return found == last ? none : (size_t) (found - text.begin());
}

bool isWhitespace (juce::juce_wchar c)
{
    return juce::CharacterFunctions::isWhitespace (c);
}

/** The end of the longest run from start made of white space, then asterisks, then white space: a tag at or
    before it has nothing else before it on its line. */
size_t endOfLineLead (const Text& text, size_t start, size_t end)
{
    auto i = start;
    while (i < end && isWhitespace (text[i]))
        ++i;
    while (i < end && text[i] == '*')
        ++i;
    while (i < end && isWhitespace (text[i]))
        ++i;
    return i;
}

/** The first non-empty value of a tag that counts within the comment text [begin, end). Every character is
    visited a bounded number of times: the line start is tracked forward, and each line is measured once. */
juce::String findValueInComment (const Text& text, size_t begin, size_t end, const Text& tag)
{
    size_t lineStart = begin;
    size_t lineLeadEnd = endOfLineLead (text, begin, end);
    size_t tracked = begin; // line feeds before this position have been seen
    const Text lineFeed (1, '\n');

    for (auto at = findWithin (text, tag, begin, end); at != none; at = findWithin (text, tag, at + 1, end))
    {
        bool newLine = false;
        for (; tracked < at; ++tracked)
            if (text[tracked] == '\n')
            {
                lineStart = tracked + 1;
                newLine = true;
            }
        if (newLine)
            lineLeadEnd = endOfLineLead (text, lineStart, end);

        const auto afterTag = at + tag.size();
        if (at > lineLeadEnd || afterTag >= end || ! isWhitespace (text[afterTag]))
            continue;

        const auto lineEnd = std::min (findWithin (text, lineFeed, afterTag, end), end);
        const auto value = juce::String (juce::CharPointer_UTF32 (text.data() + afterTag), lineEnd - afterTag).trim();
        if (value.isNotEmpty())
            return value;
    }
    return {};
}
} // namespace

juce::String readCssAnnotation (const juce::String& css, const juce::String& key)
{
    const auto text = toCodePoints (css);
    const auto tag = toCodePoints ("@" + key);
    static const Text opening = toCodePoints ("/*"), closing = toCodePoints ("*/");

    for (auto open = findWithin (text, opening, 0, text.size()); open != none;)
    {
        // A "*/" sharing the opening's asterisk does not close the comment; without a closing, the comment runs
        // to the end of the text.
        const auto begin = open + opening.size();
        const auto close = findWithin (text, closing, begin, text.size());
        const auto end = close == none ? text.size() : close;

        const auto value = findValueInComment (text, begin, end, tag);
        if (value.isNotEmpty() || close == none)
            return value;
        open = findWithin (text, opening, close + closing.size(), text.size());
    }
    return {};
}
} // namespace vorn::web
