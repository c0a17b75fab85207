// The page's JSON as the web view's transport reads it: numbers the framework's parser would overflow on
// reach the plug-in as the doubles the page meant, nothing else changes, and hostile text is refused.
#include "platform/webview/PageJson.h"

#include <gtest/gtest.h>

using vorn::webview::parsePageJson;

namespace
{
struct NumberCase
{
    const char* text;
    double value;
};
} // namespace

TEST (PageJson, LongNumbersArriveAsTheDoublesThePageMeant)
{
    const NumberCase cases[] = {
        { "[123456789012345678901]", 123456789012345678901.0 }, // JSON.stringify (1.2345678901234568e20)
        { "[-100000000000000000000]", -1e20 },
        { "[99999999999999999999999.5]", 99999999999999999999999.5 },
        { "[1234567890123456789012345e-5]", 1234567890123456789012345e-5 },
        { "[2e000000000000000000003]", 2000.0 },
        { "[0.1234567890123456789012345]", 0.1234567890123456789012345 },
        { "[1.5e300]", 1.5e300 },
        { "[-0.25]", -0.25 },
    };
    for (const auto& c : cases)
    {
        const auto parsed = parsePageJson (c.text, 8);
        ASSERT_TRUE (parsed.isArray()) << c.text;
        ASSERT_EQ (parsed.size(), 1) << c.text;
        EXPECT_DOUBLE_EQ (static_cast<double> (parsed[0]), c.value) << c.text;
    }

    // Integers a 64-bit integer holds stay integers.
    const auto plain = parsePageJson ("[42, -7, 999999999999999999]", 8);
    ASSERT_TRUE (plain.isArray());
    EXPECT_TRUE (plain[0].isInt());
    EXPECT_EQ (static_cast<int> (plain[1]), -7);
    EXPECT_TRUE (plain[2].isInt64());
    EXPECT_EQ (static_cast<juce::int64> (plain[2]), 999999999999999999LL);
}

TEST (PageJson, StringsStayAsTheyAreAndHostileTextIsRefused)
{
    const auto strings = parsePageJson (R"({"a":"123456789012345678901","b":"\"12345678901234567890123","c":[1]})", 8);
    ASSERT_TRUE (strings.isObject());
    EXPECT_EQ (strings["a"].toString(), "123456789012345678901");
    EXPECT_EQ (strings["b"].toString(), "\"12345678901234567890123");
    EXPECT_EQ (static_cast<int> (strings["c"][0]), 1);

    EXPECT_TRUE (parsePageJson ("[1e99999999999999999999]", 8).isVoid()) << "outside the range of a double";
    EXPECT_TRUE (parsePageJson (std::string (100, '['), 8).isVoid()) << "nested deeper than the limit";
    EXPECT_TRUE (parsePageJson ("[[[1]]]", 3).isArray()) << "nested to the limit";
    EXPECT_TRUE (parsePageJson ("not json", 8).isVoid());
}
