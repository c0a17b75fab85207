// Where the page's bootstrap script goes in an HTML answer, how its configuration is written, and the
// bounds of the queue that holds events for the page's stream.
#include "platform/webview/EventQueue.h"
#include "platform/webview/PageBootstrap.h"

#include <gtest/gtest.h>

using vorn::webview::EventQueue;
using vorn::webview::PageBootstrap;

TEST (WebViewBootstrap, GoesBeforeEveryOtherScriptOfAPage)
{
    struct Case
    {
        const char* html;
        // Must hold exactly one "@": the loop replaces the first one found, and with none
        // std::string::replace would throw.
        const char* expected; // with "@" where the element goes
    };

    // The element goes right after the opening head tag unless a script comes earlier, in which
    // case it goes before that script. Without a head it follows the doctype, and failing that it
    // starts the text. Tag names match in either case but must match whole, so "<header>" and
    // "<scripts>" do not count, nor does "<head" without its closing bracket.
    const Case cases[] = {
        { "<!doctype html><html><head><title>x</title><script src=a.js></script></head></html>",
          "<!doctype html><html><head>@<title>x</title><script src=a.js></script></head></html>" },
        { "<HTML><HEAD lang=\"en\"><SCRIPT>1</SCRIPT></HEAD>", "<HTML><HEAD lang=\"en\">@<SCRIPT>1</SCRIPT></HEAD>" },
        { "<script>early()</script><head></head>", "@<script>early()</script><head></head>" },
        { "<!DOCTYPE html><body><script>1</script></body>", "<!DOCTYPE html>@<body><script>1</script></body>" },
        { "<header>no head element</header><scripts></scripts>",
          "@<header>no head element</header><scripts></scripts>" },
        { "", "@" },
        { "<head", "@<head" },
    };

    for (const auto& c : cases)
    {
        auto expected = std::string (c.expected);
        expected.replace (expected.find ('@'), 1, "<script>S</script>");
        EXPECT_EQ (PageBootstrap::insertIntoHtml (c.html, "<script>S</script>"), expected) << c.html;
    }
}

TEST (WebViewBootstrap, WritesItsConfigurationSoNoValueClosesTheScript)
{
    auto config = juce::DynamicObject::Ptr (new juce::DynamicObject());
    config->setProperty ("name", "</script><script>alert(1)</script>");
    const auto element = PageBootstrap::makeScriptElement (juce::var (config.get()));

    EXPECT_EQ (element.rfind ("<script>", 0), 0u);
    // The first closing tag found is also the last text of the element, so the one inside "name"
    // was not written out literally.
    EXPECT_EQ (element.find ("</script>"), element.size() - std::strlen ("</script>")) << "closed once, at its end";
    EXPECT_NE (element.find ("\\u003c/script>"), std::string::npos);
    EXPECT_NE (element.find ("new EventSource"), std::string::npos) << "the compiled-in script follows";
}

TEST (WebViewEventQueue, DropsTheOldestFramesBeyondItsBoundsAndHandsTheRestOverInOrder)
{
    // At most 3 frames and 10 bytes. The fourth push below drops "a" and still returns true,
    // because the new frame itself was queued.
    EventQueue queue (3, 10);
    for (const auto* frame : { "a", "b", "c", "d" })
        EXPECT_TRUE (queue.push (frame));
    EXPECT_EQ (queue.getQueuedCount(), 3u);
    EXPECT_EQ (queue.getDroppedCount(), 1u);

    EXPECT_TRUE (queue.push ("eeeeeeeee")); // 9 bytes: only "d" may stay beside it
    EXPECT_EQ (queue.getQueuedCount(), 2u);
    // Refused outright: the nine-byte frame is still there to be taken below.
    EXPECT_FALSE (queue.push ("fffffffffff")) << "larger than the whole bound";

    // 1 + 9 + 1 bytes would be 11, so "d" goes and exactly 10 bytes remain.
    EXPECT_TRUE (queue.push ("g"));
    const auto stream = queue.openStream();
    std::string out;
    std::uint64_t last = 0;
    // Taking frames does not remove them; the call sets "last", and markDelivered with that value
    // is what lets them go.
    ASSERT_EQ (queue.waitForFrames (stream, std::chrono::milliseconds (0), 100, out, last), EventQueue::Wait::frames);
    EXPECT_EQ (out, "eeeeeeeeeg");

    // Frames pushed after the take stay when the taken ones are marked delivered.
    queue.push ("h");
    // "last" still stands for the first take, so "h", pushed since, is not covered.
    queue.markDelivered (stream, last);
    ASSERT_EQ (queue.waitForFrames (stream, std::chrono::milliseconds (0), 100, out, last), EventQueue::Wait::frames);
    EXPECT_EQ (out, "h");

    // A newer stream takes over: the older one ends, and what it did not deliver goes to the newer one.
    const auto newer = queue.openStream();
    EXPECT_EQ (queue.waitForFrames (stream, std::chrono::milliseconds (0), 100, out, last), EventQueue::Wait::ended);
    // A late report from the stream that was replaced must not remove "h", which the newer stream
    // has yet to take.
    queue.markDelivered (stream, last);
    ASSERT_EQ (queue.waitForFrames (newer, std::chrono::milliseconds (0), 100, out, last), EventQueue::Wait::frames);
    EXPECT_EQ (out, "h");

    queue.close();
    // Closing wins over queued frames: "h" was never marked delivered, yet the stream ends.
    EXPECT_EQ (queue.waitForFrames (newer, std::chrono::milliseconds (0), 100, out, last), EventQueue::Wait::ended);
    EXPECT_FALSE (queue.push ("i"));
}

TEST (WebViewEventQueue, GivesTheFramesOfOnePageLoadToThatPageLoadOnly)
{
    EventQueue queue (10, 1000);
    queue.push ("for-a;", "a");
    // A frame pushed without a page load goes to whichever stream takes it first.
    queue.push ("any;");
    queue.push ("for-b;", "b");

    std::string out;
    std::uint64_t last = 0;
    const auto streamB = queue.openStream ("b");
    ASSERT_EQ (queue.waitForFrames (streamB, std::chrono::milliseconds (0), 100, out, last), EventQueue::Wait::frames);
    EXPECT_EQ (out, "any;for-b;");
    queue.markDelivered (streamB, last);
    // "for-a;" is still queued here, so the wait must run out its 20 ms instead of returning for a
    // frame it cannot hand over.
    EXPECT_EQ (queue.waitForFrames (streamB, std::chrono::milliseconds (20), 100, out, last), EventQueue::Wait::idle)
        << "another page load's frame does not wake this stream";

    const auto streamA = queue.openStream ("a");
    ASSERT_EQ (queue.waitForFrames (streamA, std::chrono::milliseconds (0), 100, out, last), EventQueue::Wait::frames);
    // The frame outlived stream "b", while "any;" was marked delivered there and does not come
    // twice.
    EXPECT_EQ (out, "for-a;");
}
