/*
 * Builds the page's script element and places it in HTML by text search, without parsing the
 * document. Tags are sought in a lower-cased copy whose byte offsets also hold in the original, so
 * the page's own text keeps its case.
 */
#include "platform/webview/PageBootstrap.h"

#include "WebViewBootstrapData.h"

#include <algorithm>
#include <cctype>

namespace vorn::webview
{
namespace
{
std::string toLower (std::string text)
{
    // The unsigned char matters: tolower is undefined for negative values other than EOF, which
    // UTF-8 bytes can give as plain char.
    std::transform (text.begin(), text.end(), text.begin(),
                    [] (unsigned char c) { return static_cast<char> (std::tolower (c)); });
    return text;
}

/** Position of the first tag `<name` followed by a blank, ">" or "/", or npos. */
std::size_t findTag (const std::string& lowerHtml, const std::string& name)
{
    const auto opening = "<" + name;
    for (auto at = lowerHtml.find (opening); at != std::string::npos; at = lowerHtml.find (opening, at + 1))
    {
        const auto next = at + opening.size();
        if (next >= lowerHtml.size())
            return std::string::npos;
        // "<header>" also begins with "<head"; its next character, "e", rejects it and the search
        // goes on.
        const auto c = lowerHtml[next];
        if (c == '>' || c == '/' || std::isspace (static_cast<unsigned char> (c)))
            return at;
    }
    return std::string::npos;
}

std::size_t afterTag (const std::string& html, std::size_t tagStart)
{
    const auto end = html.find ('>', tagStart);
    return end == std::string::npos ? std::string::npos : end + 1;
}
} // namespace

std::string PageBootstrap::makeScriptElement (const juce::var& config)
{
    auto json = juce::JSON::toString (config, true).toStdString();

    // "<" only occurs inside JSON strings, where its escape means the same.
    std::string escaped;
    escaped.reserve (json.size());
    for (const auto c : json)
        escaped += (c == '<' ? std::string ("\\u003c") : std::string (1, c));

    std::string element = "<script>window.__vornWebViewConfig = " + escaped + ";\n";
    element.append (WebViewBootstrapData::bootstrap_js,
                    static_cast<std::size_t> (WebViewBootstrapData::bootstrap_jsSize));
    element += "</script>";
    return element;
}

std::string PageBootstrap::insertIntoHtml (const std::string& html, const std::string& element)
{
    const auto lower = toLower (html);
    auto position = std::string::npos;

    if (const auto head = findTag (lower, "head"); head != std::string::npos)
        position = afterTag (html, head);
    else if (const auto doctype = lower.find ("<!doctype"); doctype != std::string::npos)
        position = afterTag (html, doctype);

    // npos is the largest size_t, so without a head or doctype position any script counts as
    // earlier. In "<script></script><head>" the head gives 23 and the script 0, so 0 wins.
    if (const auto script = findTag (lower, "script"); script != std::string::npos && script < position)
        position = script;

    // Also reached when the head or doctype tag has no ">"; insert would throw on npos.
    if (position == std::string::npos)
        position = 0;

    auto result = html;
    result.insert (position, element);
    return result;
}
} // namespace vorn::webview
