/*
 * Feeds XML text to readShallowXml and checks what it hands back: the root tag, its direct
 * children and their decoded attributes. Both tests go through one helper that passes a string's
 * bytes and length. The first test covers documents that must be accepted, the second a table of
 * texts that must each be answered with false.
 */
#include "processor/models/ShallowXml.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
bool read (const std::string& text, XmlTag& root, std::vector<XmlTag>& children)
{
    return readShallowXml (text.data(), (int) text.size(), root, children);
}
} // namespace

TEST (ShallowXml, ReadsTheRootAndItsChildrenAsTheFrameworkWritesThem)
{
    XmlTag root;
    std::vector<XmlTag> children;
    // The references in modelFile cover both number forms: &#95; is decimal for an underscore,
    // &#x63; is hexadecimal for the letter c.
    ASSERT_TRUE (read ("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- saved -->\n"
                       "<Olvanto stateVersion=\"3\" modelFile='a&amp;b&#95;&#x63;&lt;&gt;&quot;&apos;.bin'>\n"
                       "  <PARAM id=\"model\" value=\"1.0\"/>text<?pi x?><![CDATA[<b>]]>\n"
                       "  <PARAM id = \"maxpoly\" value=\"5\"><deep><deeper a=\"1\"/></deep></PARAM>\n"
                       "  <Other/></Olvanto>trailing",
                       root, children));
    EXPECT_EQ (root.name, "Olvanto");
    ASSERT_EQ (root.attributes.size(), 2u);
    EXPECT_EQ (*root.find ("modelFile"), "a&b_c<>\"'.bin");
    EXPECT_EQ (root.find ("none"), nullptr);

    ASSERT_EQ (children.size(), 3u) << "the elements inside children are skipped";
    EXPECT_EQ (*children[0].find ("id"), "model");
    EXPECT_EQ (*children[1].find ("value"), "5");
    EXPECT_EQ (children[2].name, "Other");

    // Emptied by hand, so that the check at the end speaks for the second document alone.
    children.clear();
    ASSERT_TRUE (read ("<Olvanto a=\"\xC3\xA9\"/>", root, children));
    EXPECT_EQ (*root.find ("a"), juce::String::fromUTF8 ("\xC3\xA9"));
    EXPECT_TRUE (children.empty());
}

TEST (ShallowXml, RefusesWhatItCannotReadSafely)
{
    // The root and maxShallowXmlDepth children inside one another make one level more than the
    // limit.
    std::string deep = "<a>";
    for (int i = 0; i < maxShallowXmlDepth; ++i)
        deep += "<b>";
    std::string manyAttributes = "<a";
    // Running up to and including the limit gives one attribute too many. The numbered names keep
    // them distinct, so that a repeated name cannot be the reason for the refusal.
    for (int i = 0; i <= maxShallowXmlAttributes; ++i)
        manyAttributes += " x" + std::to_string (i) + "=\"1\"";
    manyAttributes += "/>";

    // The references sit at the edges: 110000 is one past the last code point 10FFFF, and D800 is
    // the first surrogate.
    const std::pair<const char*, std::string> cases[] = {
        { "empty", "" },
        { "text only", "hello" },
        { "unclosed root", "<a><b/>" },
        { "unclosed tag", "<a b=\"1\"" },
        { "unclosed value", "<a b=\"1/>" },
        { "unquoted value", "<a b=1/>" },
        { "attribute without value", "<a b/>" },
        { "attributes run together", "<a b=\"1\"c=\"2\"/>" },
        { "unclosed comment", "<a><!-- x</a>" },
        { "unclosed processing instruction", "<a><?x</a>" },
        { "document type", "<!DOCTYPE a [<!ENTITY e \"<a>&e;</a>\">]><a>&e;</a>" },
        { "document type inside", "<a><!DOCTYPE a></a>" },
        { "unknown entity", "<a b=\"&e;\"/>" },
        { "bare ampersand", "<a b=\"x & y\"/>" },
        { "character reference zero", "<a b=\"&#0;\"/>" },
        { "character reference too large", "<a b=\"&#x110000;\"/>" },
        { "surrogate", "<a b=\"&#xD800;\"/>" },
        { "too deep", deep },
        { "too many attributes", manyAttributes },
        { "no name", "< a/>" },
    };
    for (const auto& [name, text] : cases)
    {
        XmlTag root;
        std::vector<XmlTag> children;
        EXPECT_FALSE (read (text, root, children)) << name;
    }
}
