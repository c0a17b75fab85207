#include "platform/webview/PageJson.h"

#include <array>
#include <charconv>
#include <optional>

namespace vorn::webview
{
namespace
{
/** Whether JSON text nests arrays and objects deeper than `limit`; strings are skipped. */
bool nestsDeeperThan (const std::string& text, int limit)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const auto c = text[i];
        if (inString)
        {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > limit)
                return true;
        }
        else if (c == ']' || c == '}')
            --depth;
    }
    return false;
}

bool isDigit (char c)
{
    return c >= '0' && c <= '9';
}

/** The text with every number the framework's parser would overflow on (an integer part longer than a
    64-bit integer surely holds, or an exponent longer than an int surely holds) written again in the
    shortest form of the same double; nothing for a number outside the range of a double. JSON.stringify
    writes numbers below 1e21 without an exponent, so a page can send 21 integer digits. */
std::optional<std::string> withNumbersTheParserReads (const std::string& text)
{
    constexpr std::size_t safeIntegerDigits = 18;
    constexpr std::size_t safeExponentDigits = 4;
    std::string out;
    out.reserve (text.size());
    bool inString = false;
    for (std::size_t i = 0; i < text.size();)
    {
        const auto c = text[i];
        if (inString)
        {
            out += c;
            if (c == '\\' && i + 1 < text.size())
                out += text[++i];
            else if (c == '"')
                inString = false;
            ++i;
            continue;
        }
        if (c == '"')
            inString = true;
        if (c != '-' && ! isDigit (c))
        {
            out += c;
            ++i;
            continue;
        }

        // One number token: sign, integer digits, fraction, exponent.
        auto end = i + (c == '-' ? 1 : 0);
        const auto digitsFrom = [&] (std::size_t from)
        {
            auto to = from;
            while (to < text.size() && isDigit (text[to]))
                ++to;
            return to;
        };
        const auto integerEnd = digitsFrom (end);
        const auto integerDigits = integerEnd - end;
        end = integerEnd;
        if (end < text.size() && text[end] == '.')
            end = digitsFrom (end + 1);
        std::size_t exponentDigits = 0;
        if (end < text.size() && (text[end] == 'e' || text[end] == 'E'))
        {
            auto from = end + 1;
            if (from < text.size() && (text[from] == '+' || text[from] == '-'))
                ++from;
            end = digitsFrom (from);
            exponentDigits = end - from;
        }

        if (integerDigits <= safeIntegerDigits && exponentDigits <= safeExponentDigits)
        {
            out.append (text, i, end - i);
        }
        else
        {
            double value = 0.0;
            const auto [parsedTo, error] = std::from_chars (text.data() + i, text.data() + end, value);
            if (error != std::errc() || parsedTo != text.data() + end)
                return std::nullopt;
            std::array<char, 32> shortest {};
            const auto written = std::to_chars (shortest.data(), shortest.data() + shortest.size(), value,
                                                std::chars_format::scientific);
            out.append (shortest.data(), written.ptr);
        }
        i = end;
    }
    return out;
}
} // namespace

juce::var parsePageJson (const std::string& text, int maxNesting)
{
    if (nestsDeeperThan (text, maxNesting))
        return {};
    const auto readable = withNumbersTheParserReads (text);
    if (! readable)
        return {};
    return juce::JSON::parse (juce::String::fromUTF8 (readable->data(), static_cast<int> (readable->size())));
}
} // namespace vorn::webview
