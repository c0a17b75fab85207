/*
 * Parses a UTF-8 buffer in one forward pass with a single cursor, keeping only the root tag and
 * its direct children. The prolog is skipped and the root tag read first; a loop then crosses the
 * content, with a depth counter in place of recursion. Parsing helpers move the cursor past what
 * they accept, and a false from one of them ends the whole read. The start-tag reader reports an
 * empty element through a member flag, which the loop must test before it reads another tag.
 */
#include "processor/models/ShallowXml.h"

#include <cstring>
#include <string>

// The result points into attributes, so it holds only while that vector is unchanged.
const juce::String* XmlTag::find (const juce::String& attributeName) const
{
    for (const auto& [key, value] : attributes)
        if (key == attributeName)
            return &value;
    return nullptr;
}

namespace
{
class ShallowXmlReader
{
public:
    // The text is not copied and must outlive the reader. It needs no terminating zero, because
    // reads are bounded by end.
    ShallowXmlReader (const char* utf8, int length) : at (utf8), end (utf8 + length) {}

    bool read (XmlTag& root, std::vector<XmlTag>& children)
    {
        skipByteOrderMark();
        if (! skipProlog() || ! startsWith ("<") || ! readStartTag (root))
            return false;
        // An empty root has no end tag, so the loop below would run off the text and fail.
        if (selfClosing)
            return true;

        // Counts the open elements, the root included. In "<a><b><c/></b></a>", b is met at depth
        // 1 and kept, c at depth 2 and dropped. Text after the root's end tag is not read.
        int depth = 1;
        while (depth > 0)
        {
            if (at == end)
                return false;
            // The order of these tests matters: comments and CDATA sections also begin with "<!",
            // so they must be recognised before the branch that refuses it.
            if (*at != '<')
                ++at; // text
            else if (startsWith ("<!--"))
            {
                if (! skipPast ("-->"))
                    return false;
            }
            else if (startsWith ("<![CDATA["))
            {
                if (! skipPast ("]]>"))
                    return false;
            }
            else if (startsWith ("<?"))
            {
                if (! skipPast ("?>"))
                    return false;
            }
            else if (startsWith ("<!"))
                return false; // a document type declaration or other markup a state never holds
            else if (startsWith ("</"))
            {
                at += 2;
                juce::String name;
                if (! readName (name))
                    return false;
                skipBlanks();
                if (! consume ('>'))
                    return false;
                --depth;
            }
            else
            {
                XmlTag tag;
                if (! readStartTag (tag))
                    return false;
                // Tested before depth is raised for this tag, so a direct child of the root is
                // still seen at 1.
                if (depth == 1)
                    children.push_back (std::move (tag));
                // A self-closing tag leaves depth alone, as no end tag will lower it again. With
                // the limit of 16, opening a seventeenth level fails.
                if (! selfClosing && ++depth > maxShallowXmlDepth)
                    return false;
            }
        }
        return true;
    }

private:
    static bool isBlank (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    static bool isNameChar (char c)
    {
        // Plain char may be signed, so the byte is made unsigned first. Bytes from 0x80 up belong
        // to multi-byte characters and are accepted without decoding.
        const auto u = static_cast<unsigned char> (c);
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-'
               || u == ':' || u == '.' || u >= 0x80;
    }

    bool startsWith (const char* word) const
    {
        const auto n = std::strlen (word);
        return (size_t) (end - at) >= n && std::memcmp (at, word, n) == 0;
    }

    bool consume (char c)
    {
        if (at == end || *at != c)
            return false;
        ++at;
        return true;
    }

    bool skipPast (const char* marker)
    {
        const auto n = std::strlen (marker);
        // The length test comes first, so the comparison cannot read beyond end. A marker that
        // never appears gives false.
        for (; (size_t) (end - at) >= n; ++at)
            if (std::memcmp (at, marker, n) == 0)
            {
                at += n;
                return true;
            }
        return false;
    }

    void skipBlanks()
    {
        while (at != end && isBlank (*at))
            ++at;
    }

    void skipByteOrderMark()
    {
        if (startsWith ("\xEF\xBB\xBF"))
            at += 3;
    }

    /** Blanks, the XML declaration, processing instructions and comments before the root. */
    bool skipProlog()
    {
        for (;;)
        {
            skipBlanks();
            if (startsWith ("<?"))
            {
                if (! skipPast ("?>"))
                    return false;
            }
            else if (startsWith ("<!--"))
            {
                if (! skipPast ("-->"))
                    return false;
            }
            else
                return ! startsWith ("<!");
        }
    }

    bool readName (juce::String& name)
    {
        const auto* start = at;
        while (at != end && isNameChar (*at))
            ++at;
        // An empty run is refused, which makes "<>" and "< a>" fail.
        if (at == start)
            return false;
        name = juce::String::fromUTF8 (start, (int) (at - start));
        return true;
    }

    // Encodes one code point in one to four bytes: 0xE9 becomes 0xC3 0xA9. The caller has already
    // refused surrogates and values above 0x10FFFF, so four bytes are enough.
    static void appendUtf8 (std::string& out, juce::uint32 c)
    {
        if (c < 0x80)
            out += (char) c;
        else if (c < 0x800)
        {
            out += (char) (0xC0 | (c >> 6));
            out += (char) (0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            out += (char) (0xE0 | (c >> 12));
            out += (char) (0x80 | ((c >> 6) & 0x3F));
            out += (char) (0x80 | (c & 0x3F));
        }
        else
        {
            out += (char) (0xF0 | (c >> 18));
            out += (char) (0x80 | ((c >> 12) & 0x3F));
            out += (char) (0x80 | ((c >> 6) & 0x3F));
            out += (char) (0x80 | (c & 0x3F));
        }
    }

    /** After an "&": a predefined entity or a character reference, up to its ";". */
    bool readReference (std::string& out)
    {
        // The search for ";" covers at most 12 bytes, so a stray "&" does not scan the rest of the
        // text. The longest plain hexadecimal form, "#x10FFFF;", takes 9.
        const auto* semicolon = static_cast<const char*> (
            std::memchr (at, ';', (size_t) juce::jmin<std::ptrdiff_t> (end - at, 12)));
        if (semicolon == nullptr)
            return false;
        const std::string name (at, semicolon);
        at = semicolon + 1;

        static const std::pair<const char*, char> predefined[] = {
            { "amp", '&' }, { "lt", '<' }, { "gt", '>' }, { "quot", '"' }, { "apos", '\'' },
        };
        for (const auto& [entity, c] : predefined)
            if (juce::String (name).equalsIgnoreCase (entity))
            {
                out += c;
                return true;
            }

        if (name.size() < 2 || name[0] != '#')
            return false;
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const auto digits = name.substr (hex ? 2 : 1);
        if (digits.empty())
            return false;
        juce::uint32 code = 0;
        for (const char d : digits)
        {
            const int v = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) d)
                              : (d >= '0' && d <= '9' ? d - '0' : -1);
            // Testing code before it is multiplied prevents overflow: at most 0x10FFFF goes in,
            // and 0x10FFFF * 16 + 15 still fits 32 bits.
            if (v < 0 || code > 0x10FFFF)
                return false;
            code = code * (hex ? 16u : 10u) + (juce::uint32) v;
        }
        // Repeats the upper bound because the last digit is added after the loop's own test. Zero
        // and surrogates are not valid XML characters.
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        appendUtf8 (out, code);
        return true;
    }

    bool readQuotedValue (juce::String& value)
    {
        if (at == end || (*at != '"' && *at != '\''))
            return false;
        const char quote = *at++;
        std::string bytes;
        // The other kind of quote is ordinary text here, as in "it's". Resolved references go
        // straight to the output and are not scanned again, so "&amp;lt;" yields "&lt;".
        while (at != end && *at != quote)
        {
            if (*at == '&')
            {
                ++at;
                if (! readReference (bytes))
                    return false;
            }
            else
                bytes += *at++;
        }
        if (! consume (quote))
            return false;
        // Converted once, after all bytes are collected, so a multi-byte character is never split.
        value = juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
        return true;
    }

    /** "<name attributes>" or "<name attributes/>"; sets selfClosing. */
    bool readStartTag (XmlTag& tag)
    {
        // Both callers have already seen "<" at the cursor.
        ++at; // "<"
        if (! readName (tag.name))
            return false;
        for (;;)
        {
            const auto* beforeBlanks = at;
            skipBlanks();
            if (startsWith ("/>"))
            {
                at += 2;
                selfClosing = true;
                return true;
            }
            if (consume ('>'))
            {
                selfClosing = false;
                return true;
            }
            // Neither ending matched, so an attribute must follow, and blanks must come before it:
            // a="1"b="2" is refused. The count is checked before the next attribute is read, so 64
            // pass and a further one fails.
            if (at == beforeBlanks || (int) tag.attributes.size() >= maxShallowXmlAttributes)
                return false;

            juce::String name, value;
            if (! readName (name))
                return false;
            skipBlanks();
            if (! consume ('='))
                return false;
            skipBlanks();
            if (! readQuotedValue (value))
                return false;
            tag.attributes.emplace_back (std::move (name), std::move (value));
        }
    }

    const char* at;
    const char* const end;
    bool selfClosing = false; ///< of the start tag read last
};
} // namespace

// Children and root attributes are appended without clearing, so pass empty ones. After a false
// answer they may hold part of the document.
bool readShallowXml (const char* utf8, int length, XmlTag& root, std::vector<XmlTag>& children)
{
    if (utf8 == nullptr || length <= 0)
        return false;
    ShallowXmlReader reader (utf8, length);
    return reader.read (root, children);
}
