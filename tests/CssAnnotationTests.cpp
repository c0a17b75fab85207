// Annotations in a stylesheet's comments: which tags count, where their values end, and comments that close
// oddly or never.
#include "web/themes/CssAnnotation.h"

#include <gtest/gtest.h>

// A tag counts only if nothing but the comment opening, whitespace and one run of stars precedes
// it on its line, so "** @theme" is read and "* * @theme" is not. The name must match exactly,
// case included, with whitespace after it: "@theme:" and "@themes" both miss.
TEST (CssAnnotation, TagsCountAtTheStartOfACommentLineWithAValue)
{
    const struct
    {
        const char* css;
        const char* key;
        // Empty covers both a missing tag and a tag without a value. An empty tag does not end the
        // search: in "@theme \n @theme Day" the second one supplies "Day".
        const char* value;
    } cases[] = {
        { "/* @theme Night */", "theme", "Night" },
        { "/*\n * @theme Night Sky\n */", "theme", "Night Sky" },
        { "/**\n ** @theme Night\n */", "theme", "Night" },
        { "/** @theme Night */", "theme", "Night" },
        { "/*\n\t@theme\tNight\t\n*/", "theme", "Night" },
        { "/*\r\n * @theme Night\r\n */", "theme", "Night" },
        { "/* by @theme Night */", "theme", "" },
        { "/*\n * * @theme Night\n */", "theme", "" },
        { "/*\n x @theme Night\n @theme Day */", "theme", "Day" },
        { "/* @theme: Night */", "theme", "" },
        { "/* @themes Night\n @theme Day */", "theme", "Day" },
        { "/* @Theme Night */", "theme", "" },
        { "/* @theme \n @theme Day */", "theme", "Day" },
        { "/* @theme*/", "theme", "" },
        { "/* @theme", "theme", "" },
        { "/* @theme Night\nmore text */", "theme", "Night" },
        { "/* @theme Night */ @theme Day", "theme", "Night" },
        { "@theme Night /* */", "theme", "" },
        { "a { color: red; }", "theme", "" },
        { "", "theme", "" },
        { "/* first */ a {} /* @theme Second */", "theme", "Second" },
        { "/* @theme \n*/ /* @theme Second */", "theme", "Second" },
        { "a {}\n/*\n@theme Dusk\nb {}", "theme", "Dusk" },
        { "/*/\n@theme Night */", "theme", "Night" },
        { "/**/ @theme Night */", "theme", "" },
        { "/**/\n/* @theme Night */", "theme", "Night" },
        { "/* @expanded 1240x785\n * @compact 832x520 */", "compact", "832x520" },
        { "/* @expanded 1240x785\n * @compact 832x520 */", "expanded", "1240x785" },
        { "/* @expanded 1240x785 */", "compact", "" },
    };

    // EXPECT_EQ lets the remaining rows run after a failure, and the streamed stylesheet tells
    // which row failed, since all share this line.
    for (const auto& c : cases)
        EXPECT_EQ (vorn::web::readCssAnnotation (c.css, c.key), c.value) << c.css;
}

TEST (CssAnnotation, ValuesKeepTheirCharacters)
{
    // The spaces around the value are trimmed while those inside it stay.
    const auto css = juce::String::fromUTF8 ("/*\n * @theme  Caf\xc3\xa9 \xe2\x80\x94 night  \n */");
    EXPECT_EQ (vorn::web::readCssAnnotation (css, "theme"), juce::String::fromUTF8 ("Caf\xc3\xa9 \xe2\x80\x94 night"));
}

TEST (CssAnnotation, OverlongFormsReadFromAFileAreReadAsTheirCharacters)
{
    // The framework reads these bytes as UTF-8 (its check lets overlong forms through); copying such a string with
    // its substring operations overruns the copy, so the reader must go by decoded characters.
    const char bytes[] = "/*\n * @theme A\xc1\xbf\xe0\x9d\x84Z\n */";
    // sizeof counts the terminating null, which is not part of the stylesheet, hence the minus
    // one.
    const auto css = juce::String::createStringFromData (bytes, (int) sizeof (bytes) - 1);
    // C1 BF decodes to (1 << 6) | 0x3F = 0x7F, and E0 9D 84 to (0x1D << 6) | 0x04 = 0x744; each
    // takes one byte more than it needs.
    const auto expected = "A" + juce::String::charToString (0x7f) + juce::String::charToString (0x744) + "Z";
    EXPECT_EQ (vorn::web::readCssAnnotation (css, "theme"), expected);
}
