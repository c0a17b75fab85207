// MIME types of file names and the resources handed to the web view.
#include "web/MimeTypes.h"
#include "web/Resources.h"

#include <gtest/gtest.h>

#include <thread>

TEST (MimeTypes, EveryExtensionOfTheTableAndTheNamesAroundIt)
{
    // The type depends on what follows the last dot, compared without regard to case, so
    // archive.css.txt is judged by txt. A name without a dot is taken whole as the extension: css
    // finds a type, README doesn't. Whatever isn't found gets application/octet-stream.
    const struct
    {
        const char* name;
        const char* type;
    } cases[] = {
        { "OlvantoUI.html", "text/html" },
        { "studio.css", "text/css" },
        { "olvanto.js", "text/javascript" },
        { "data.json", "application/json" },
        { "InterVariable.woff2", "font/woff2" },
        { "a.woff", "font/woff" },
        { "a.ttf", "font/ttf" },
        { "a.otf", "font/otf" },
        { "logo.svg", "image/svg+xml" },
        { "a.png", "image/png" },
        { "a.jpg", "image/jpeg" },
        { "a.jpeg", "image/jpeg" },
        { "a.gif", "image/gif" },
        { "a.webp", "image/webp" },
        { "PAGE.JS", "text/javascript" },
        { "Night.olvanto.css", "text/css" },
        { "archive.css.txt", "application/octet-stream" },
        { "css", "text/css" },
        { "HTML", "text/html" },
        { "README", "application/octet-stream" },
        { "studio.", "application/octet-stream" },
        { "", "application/octet-stream" },
        { "notes.txt", "application/octet-stream" },
        { "favicon.ico", "application/octet-stream" },
        { "module.mjs", "application/octet-stream" },
        { "themes/dark.css", "text/css" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (vorn::web::getMimeType (c.name), c.type) << c.name;
}

TEST (MimeTypes, TwoThreadsAskingFirstAtOnceGetTheSameTable)
{
    juce::String answers[2];
    std::thread threads[2];
    // The index is captured by value because the loop goes on changing it. Each thread writes its
    // own element of answers, so the lookup is all that the two share.
    for (int i = 0; i < 2; ++i)
        threads[i] = std::thread ([&answers, i] { answers[i] = vorn::web::getMimeType ("a.woff2"); });
    // Both threads must have ended before the answers are read, and a joinable std::thread must
    // not be destroyed.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ (answers[0], "font/woff2");
    EXPECT_EQ (answers[1], "font/woff2");
}

TEST (Resources, HoldACopyOfTheBytesAndTheType)
{
    // The zero in the middle shows that the given size decides how much is copied, not a
    // terminator.
    char bytes[] = { 'a', '\0', 'b' };
    auto resource = vorn::web::makeResource (bytes, sizeof (bytes), "image/png");
    // Changing the source afterwards proves that the resource owns its bytes, as its first byte
    // must still be 'a'.
    bytes[0] = 'z';
    ASSERT_EQ (resource.data.size(), 3u);
    EXPECT_EQ (resource.data[0], std::byte { 'a' });
    EXPECT_EQ (resource.data[1], std::byte { 0 });
    EXPECT_EQ (resource.mimeType, "image/png");

    const auto empty = vorn::web::makeResource (bytes, 0, "text/css");
    EXPECT_TRUE (empty.data.empty());
    EXPECT_EQ (empty.mimeType, "text/css");
    // A null pointer is accepted together with size 0.
    EXPECT_TRUE (vorn::web::makeResource (nullptr, 0, "text/css").data.empty());
}

TEST (Resources, TextBecomesItsUtf8BytesWithoutATerminatingZero)
{
    // The two escaped bytes are one character in UTF-8, so eight characters become nine bytes.
    // fromUTF8 is needed because the plain juce::String constructor expects ASCII.
    const auto text = juce::String::fromUTF8 ("<p>\xc3\xa9</p>");
    const auto resource = vorn::web::makeTextResource (text, "text/html");
    const std::vector<std::byte> expected { std::byte { '<' },  std::byte { 'p' },  std::byte { '>' },
                                            std::byte { 0xc3 }, std::byte { 0xa9 }, std::byte { '<' },
                                            std::byte { '/' },  std::byte { 'p' },  std::byte { '>' } };
    EXPECT_EQ (resource.data, expected);
    EXPECT_EQ (resource.mimeType, "text/html");
    EXPECT_TRUE (vorn::web::makeTextResource ({}, "text/html").data.empty());
}
