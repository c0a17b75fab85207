// The web view's loopback transport: resources, refusals, the page's messages, native calls, the event
// stream and shutdown, over real HTTP on 127.0.0.1 against a headless view.
#include "platform/webview/WebBrowserComponent.h"
#include "tests/support/LoopbackClient.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <cstring>

using olvanto::test::EventStreamReader;
using olvanto::test::LoopbackClient;
using olvanto::test::whilePumping;
using vorn::webview::Options;
using vorn::webview::Resource;
using vorn::webview::WebBrowserComponent;

namespace
{
// Copies by the string's length rather than up to a terminator, so zero bytes inside the text
// reach the resource.
Resource textResource (const std::string& text, const char* mimeType)
{
    Resource resource;
    resource.mimeType = mimeType;
    for (const auto c : text)
        resource.data.push_back (static_cast<std::byte> (c));
    return resource;
}

/** A view whose provider answers a page, a script, a few binary bytes (a zero among them) and nothing
    else, and that records every path asked for. */
struct ServedView
{
    // The provider lambda captures this object's address, so a ServedView has to stay where it was
    // built. Native integration is switched on for each one, and the provider root is passed as
    // the allowed origin, which the cross-origin header checks rely on.
    explicit ServedView (Options extra = {}, std::chrono::milliseconds timeout = std::chrono::seconds (5))
        : view (extra.withNativeIntegrationEnabled().withResourceProvider (
                    [this] (const juce::String& path) { return provide (path); },
                    WebBrowserComponent::getResourceProviderRoot()),
                WebBrowserComponent::Headless { timeout })
    {
    }

    std::optional<Resource> provide (const juce::String& path)
    {
        // The path is recorded before the query is cut off, so tests see "/page.html?theme=dark"
        // while the lookup below uses "/page.html".
        paths.add (path);
        const auto name = path.upToFirstOccurrenceOf ("?", false, false);
        if (name == "/" || name == "/page.html")
            return textResource (
                "<!doctype html><html><head><title>t</title></head><body><script src=\"a.js\"></script></body></html>",
                "text/html");
        if (name == "/a.js")
            return textResource ("export const a = 1;\n", "text/javascript");
        // The explicit length of 4 is needed: the literal starts with a zero byte, and without the
        // length the string would come out empty.
        if (name == "/bytes.bin")
            return textResource (std::string ("\x00\x01\xfe\xff", 4), "application/octet-stream");
        return std::nullopt;
    }

    // Declared before the view, so it is destroyed after it: a provider call made while the view
    // shuts down would still find the list alive.
    juce::StringArray paths;
    WebBrowserComponent view;
};

// Builds the JSON text of one native call. The params argument is pasted in as raw JSON and
// nothing is escaped, so ("sum", "[2, 40]", 7) gives a payload with name "sum", params [2, 40] and
// resultId 7. Callers must pass valid JSON for params and a name without quotes or backslashes.
std::string invokeMessage (const std::string& name, const std::string& params, int resultId)
{
    return R"({"eventId":"__juce__invoke","payload":{"name":")" + name + R"(","params":)" + params + R"(,"resultId":)"
           + std::to_string (resultId) + "}}";
}
} // namespace

TEST (WebViewServer, AnswersResourcesWithTheirTypeAndBytesAndPutsTheBootstrapIntoPagesOnly)
{
    ServedView served;
    LoopbackClient client (served.view.getRootUrl());

    // The client blocks until it has its answer, and the provider's work needs this thread to
    // deliver messages. The requests therefore run inside whilePumping; made directly from here
    // they would end in the 503 of the busy-thread test.
    const auto answers = whilePumping (
        [&]
        {
            std::vector<httplib::Result> results;
            for (const auto* path : { "", "page.html?theme=dark", "a.js", "bytes.bin", "missing.css", "deep/a.js" })
                results.push_back (client.get (path));
            return results;
        });

    // The answers keep the order of the list above: index 0 is the empty path, which the provider
    // sees as "/", and index 4 is the missing style sheet.
    ASSERT_TRUE (answers[0]);
    EXPECT_EQ (answers[0]->status, 200);
    EXPECT_EQ (answers[0]->get_header_value ("Content-Type"), "text/html");
    const auto& page = answers[0]->body;
    const auto bootstrap = page.find ("<script>window.__vornWebViewConfig");
    ASSERT_NE (bootstrap, std::string::npos);
    EXPECT_LT (bootstrap, page.find ("<script src=")) << "the bootstrap runs before the page's own scripts";
    EXPECT_GT (bootstrap, page.find ("<head>"));
    EXPECT_EQ (page.find ("</script>", bootstrap), page.find ("</script>")) << "one element, closed once";

    EXPECT_EQ (answers[1]->status, 200);
    EXPECT_EQ (answers[2]->get_header_value ("Content-Type"), "text/javascript");
    EXPECT_EQ (answers[2]->body, "export const a = 1;\n");
    EXPECT_EQ (answers[3]->get_header_value ("Content-Type"), "application/octet-stream");
    // Compared with its length, so the leading zero byte and the bytes above 0x7f are checked too.
    EXPECT_EQ (answers[3]->body, std::string ("\x00\x01\xfe\xff", 4));
    EXPECT_EQ (answers[4]->status, 404);
    EXPECT_TRUE (answers[4]->body.empty());
    EXPECT_EQ (answers[5]->status, 404) << "the provider decides; this one knows no folders";

    // Shows that the query reaches the provider, and that paths which end in 404 were asked for as
    // well, once each and in order.
    EXPECT_EQ (served.paths, juce::StringArray ({ "/", "/page.html?theme=dark", "/a.js", "/bytes.bin", "/missing.css",
                                                  "/deep/a.js" }));

    // Cross-origin headers name the view's own origin, which the marker stood for.
    EXPECT_EQ (answers[2]->get_header_value ("Access-Control-Allow-Origin"), client.origin);
}

TEST (WebViewServer, HandsTheProviderEachPathAsTheRequestWroteItStillEscaped)
{
    // Decoded before the provider, "%3F" would pass for a query, "%00" would cut a name short and "%2F" would
    // add a folder: the provider decodes a name once, knowing what it names.
    ServedView served;
    LoopbackClient client (served.view.getRootUrl());
    // Stops the client from escaping the targets itself, so the server receives exactly the text
    // written below.
    client.client.set_url_encode (false);
    const char* targets[] = { "a%20b.js", "x%3Fy.css?v=1", "n.css%00.png", "themes%2Fa.css",
                              "p+q.css",  "caf%C3%A9.css", "%2e%2e/x",     "100%.css" };

    // The token spelled with an escape for its first character.
    const auto token = client.rootPath.substr (1);
    // Takes the token's first character as its hex code: a token starting with "a" becomes "/%61"
    // and the rest. The trailing slash is still part of the token string here, so "a.js" can
    // follow directly.
    const auto escapedToken = "/%" + juce::String::toHexString ((int) token[0]).toStdString() + token.substr (1);

    const auto answers = whilePumping (
        [&]
        {
            std::vector<int> statuses;
            for (const auto* target : targets)
                statuses.push_back (client.get (target)->status);
            statuses.push_back (client.client.Get ((escapedToken + "a.js").c_str())->status);
            return statuses;
        });

    juce::StringArray expected;
    for (const auto* target : targets)
        expected.add (juce::String ("/") + target);
    // The list holds the eight targets and not the ninth request, so the escaped token was refused
    // before the provider was asked.
    EXPECT_EQ (served.paths, expected);
    EXPECT_EQ (answers.back(), 404) << "a token spelled with escapes is no address of this view";
}

TEST (WebViewServer, RefusesRequestsWithoutTheTokenFromAnotherHostOrAnotherOriginAndLeaksNothing)
{
    ServedView served;
    LoopbackClient client (served.view.getRootUrl());
    // Strips the slash at both ends. The bare token can then be searched for in header values,
    // where it might stand without slashes.
    const auto token = client.rootPath.substr (1, client.rootPath.size() - 2);
    const auto hostPort = ":" + std::to_string (client.port);

    struct Case
    {
        const char* what;
        std::function<httplib::Result()> request;
        int status;
    };

    // The expected status follows the reason for refusal: 404 for an address that names nothing
    // here, 403 for a foreign Host or a foreign or absent Origin, 405 for a method the server does
    // not take. The wrong token has the real one's length, so its length alone cannot give it
    // away, and 16 characters are half of the 32 hex digits.
    const std::vector<Case> cases = {
        { "no token", [&] { return client.client.Get ("/a.js"); }, 404 },
        { "a wrong token",
          [&] { return client.client.Get (("/" + std::string (token.size(), 'a') + "/a.js").c_str()); }, 404 },
        { "the token's first half", [&] { return client.client.Get (("/" + token.substr (0, 16) + "/a.js").c_str()); },
          404 },
        { "the token without the slash", [&] { return client.client.Get (("/" + token + "a.js").c_str()); }, 404 },
        { "a rebound host name",
          [&] {
              return client.get ("a.js", { { "Host", "attacker.example" + hostPort } });
          },
          403 },
        { "the right host on another port",
          [&] {
              return client.get ("a.js", { { "Host", "127.0.0.1:1" } });
          },
          403 },
        { "a POST from another origin",
          [&] {
              return client.postMessages ({}, { { "Origin", "http://attacker.example" } });
          },
          403 },
        { "a POST from localhost",
          [&] {
              return client.postMessages ({}, { { "Origin", "http://localhost" + hostPort } });
          },
          403 },
        { "a POST without origin",
          [&] { return client.client.Post ((client.rootPath + "__webview__/messages").c_str(), "[]", "text/plain"); },
          403 },
        { "a POST to a resource", [&] { return client.post ("a.js", "[]"); }, 404 },
        { "a PUT", [&] { return client.client.Put ((client.rootPath + "a.js").c_str(), "x", "text/plain"); }, 405 },
    };

    for (const auto& c : cases)
    {
        const auto result = whilePumping (c.request);
        ASSERT_TRUE (result) << c.what;
        EXPECT_EQ (result->status, c.status) << c.what;
        EXPECT_TRUE (result->body.empty()) << c.what;
        // A redirect or an error header that repeated the address would hand the token to a caller
        // who did not have it, so each header value is searched.
        for (const auto& [name, value] : result->headers)
            EXPECT_EQ (value.find (token), std::string::npos) << c.what << ": " << name;
    }
    EXPECT_TRUE (served.paths.isEmpty()) << "no refused request reaches the provider";

    // The same server answers its own host names.
    for (const auto* host : { "127.0.0.1", "localhost", "LocalHost" })
    {
        // Host names compare without regard to case, which "LocalHost" covers. The port has to be
        // the server's own, as the table's port 1 row shows.
        const auto result = whilePumping ([&] { return client.get ("a.js", { { "Host", host + hostPort } }); });
        EXPECT_EQ (result->status, 200) << host;
    }
}

TEST (WebViewServer, CapsRequestBodiesAndTheirNesting)
{
    ServedView served;
    LoopbackClient client (served.view.getRootUrl());
    // The body is 1,048,577 bytes, one more than 1 MiB. It is all blanks, so the 413 comes from
    // its size and not from its content.
    const auto big = whilePumping ([&]
                                   { return client.post ("__webview__/messages", std::string ((1 << 20) + 1, ' ')); });
    ASSERT_TRUE (big);
    EXPECT_EQ (big->status, 413);

    // Well-formed JSON, but an object where the batch has to be an array.
    const auto notAnArray = whilePumping ([&] { return client.post ("__webview__/messages", "{\"eventId\":1}"); });
    EXPECT_EQ (notAnArray->status, 400);

    // Nesting deep enough to overflow a recursive parser's stack, in the batch and in a message.
    const auto deepBatch = whilePumping ([&]
                                         { return client.post ("__webview__/messages", std::string (500000, '[')); });
    // 500,000 bytes stay below the size cap, so this 400 is about the nesting and not about the
    // length.
    EXPECT_EQ (deepBatch->status, 400);
    const auto deepMessage = whilePumping ([&] { return client.postMessages ({ std::string (300000, '{') }); });
    // A bad message does not fail its batch: the status speaks for the batch as a whole, and the
    // other messages in it still count.
    EXPECT_EQ (deepMessage->status, 204) << "the message is dropped, the batch taken";
    EXPECT_EQ (whilePumping ([&] { return client.get ("a.js"); })->status, 200) << "the server still answers";
}

TEST (WebViewServer, AnswersNativeCallsAtOnceAndLaterAndEventsReachTheirListeners)
{
    // These three are captured by reference in the options' lambdas, so they are declared before
    // the view and outlive it.
    vorn::webview::NativeFunctionCompletion kept;
    juce::Array<juce::var> keptArguments;
    juce::Array<juce::var> heard;

    const auto options = Options {}
                             .withNativeFunction ("sum", [] (const juce::Array<juce::var>& args, auto completion)
                                                  { completion ((int) args[0] + (int) args[1]); })
                             .withNativeFunction ("later",
                                                  [&] (const juce::Array<juce::var>& args, auto completion)
                                                  {
                                                      // The arguments arrive by reference and the
                                                      // completion by value. Copying the one and moving
                                                      // the other lets the test use both after the handler
                                                      // has returned.
                                                      keptArguments = args;
                                                      kept = std::move (completion);
                                                  })
                             .withEventListener ("pageSaid", [&] (const juce::var& payload) { heard.add (payload); });
    ServedView served (options);
    LoopbackClient client (served.view.getRootUrl());
    EventStreamReader stream (served.view.getRootUrl());
    ASSERT_TRUE (stream.waitUntilOpen());

    const auto posted = whilePumping (
        [&]
        {
            // Six messages in one batch. Calls 7 and 9 are answered at once and call 8 waits for
            // its kept completion. The event goes to its listener, and the text that is not JSON
            // and the call without a name produce no event.
            return client.postMessages (
                { invokeMessage ("sum", "[2, 40]", 7), invokeMessage ("later", "[\"x\", {\"k\": [1]}]", 8),
                  invokeMessage ("nothing", "[]", 9), R"({"eventId":"pageSaid","payload":{"n":3}})", "not json",
                  R"({"eventId":"__juce__invoke","payload":{"params":[]}})" });
        });
    ASSERT_TRUE (posted);
    EXPECT_EQ (posted->status, 204);

    auto events = stream.waitFor (2);
    // The reader returns the events from the start of the stream each time, so the later waits for
    // 3 and 4 count these two again.
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].first, "__juce__complete");
    EXPECT_EQ (juce::JSON::parse (events[0].second)["promiseId"], juce::var (7));
    EXPECT_EQ (juce::JSON::parse (events[0].second)["result"], juce::var (42));
    // The second answer belongs to call 9 and not to call 8: a pending call does not hold up the
    // ones after it.
    EXPECT_EQ (juce::JSON::parse (events[1].second)["promiseId"], juce::var (9)) << "an unknown function is answered";
    EXPECT_TRUE (juce::JSON::parse (events[1].second)["result"].isVoid());

    ASSERT_EQ (heard.size(), 1);
    EXPECT_EQ (heard[0]["n"], juce::var (3));
    ASSERT_EQ (keptArguments.size(), 2);
    EXPECT_EQ (keptArguments[0], juce::var ("x"));
    EXPECT_EQ (keptArguments[1]["k"][0], juce::var (1));

    ASSERT_TRUE (kept);
    // Call 8 is answered long after its request got its 204, so the result has to travel over the
    // event stream.
    kept ("done");
    kept ("twice");
    events = stream.waitFor (3);
    ASSERT_EQ (events.size(), 3u);
    EXPECT_EQ (juce::JSON::parse (events[2].second)["promiseId"], juce::var (8));
    EXPECT_EQ (juce::JSON::parse (events[2].second)["result"], juce::var ("done"));
    // Pumping gives a second answer the chance to be sent, and the wait for a fourth event is
    // expected to run out after 100 ms with still three.
    pumpMessagesFor (50);
    EXPECT_EQ (stream.waitFor (4, std::chrono::milliseconds (100)).size(), 3u) << "a completion answers once";
}

TEST (WebViewServer, AnswersACallToThePageLoadThatMadeItNotToTheOneAfterAReload)
{
    std::vector<vorn::webview::NativeFunctionCompletion> kept;
    ServedView served (Options {}.withNativeFunction ("later", [&] (const juce::Array<juce::var>&, auto completion)
                                                      { kept.push_back (std::move (completion)); }));
    LoopbackClient client (served.view.getRootUrl());

    const auto first = whilePumping (
        [&] {
            // Both page loads use result id 0, as a reloaded page counts from the start again. The
            // id alone cannot tell the calls apart; the page header does.
            return client.postMessages ({ invokeMessage ("later", "[]", 0) }, { { "X-Webview-Page", "aaaa" } });
        });
    ASSERT_EQ (first->status, 204);

    // The page reloads: the new page load opens its stream and makes its own first call.
    EventStreamReader stream (served.view.getRootUrl(), "bbbb");
    ASSERT_TRUE (stream.waitUntilOpen());
    const auto second = whilePumping (
        [&] {
            return client.postMessages ({ invokeMessage ("later", "[]", 0) }, { { "X-Webview-Page", "bbbb" } });
        });
    ASSERT_EQ (second->status, 204);
    ASSERT_EQ (kept.size(), 2u);

    kept[0]("for the page that is gone");
    kept[1]("for this page");
    // Waits for two events although one is expected, so an answer to the old page would be seen if
    // it came within the 300 ms.
    const auto events = stream.waitFor (2, std::chrono::milliseconds (300));
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (juce::JSON::parse (events[0].second)["result"], juce::var ("for this page"));
}

TEST (WebViewServer, KeepsEventsEmittedBeforeTheStreamOpensAndDeliversThemInOrder)
{
    ServedView served;
    // No stream is open yet, so the view has to hold all 100 events until the reader connects.
    for (int i = 0; i < 100; ++i)
        served.view.emitEventIfBrowserIsVisible (
            "tick", juce::JSON::parse ("{\"i\":" + juce::String (i) + ",\"text\":\"a\\nb\"}"));

    EventStreamReader stream (served.view.getRootUrl());
    const auto events = stream.waitFor (100);
    ASSERT_EQ (events.size(), 100u);
    for (int i = 0; i < 100; ++i)
    {
        EXPECT_EQ (events[(size_t) i].first, "tick");
        const auto payload = juce::JSON::parse (events[(size_t) i].second);
        EXPECT_EQ (payload["i"], juce::var (i));
        // The payload was written with an escaped line break. An event stream is split at line
        // ends, so the break must stay escaped on the way and turn into a real one only when the
        // page parses the JSON.
        EXPECT_EQ (payload["text"], juce::var ("a\nb"));
    }
}

TEST (WebViewServer, AnswersServiceUnavailableWhenTheMessageThreadStaysBusy)
{
    // The short timeout replaces the default of five seconds, so each 503 below arrives after
    // about 100 ms.
    ServedView served ({}, std::chrono::milliseconds (100));
    LoopbackClient client (served.view.getRootUrl());

    // This thread is the message thread and does not deliver messages while it waits.
    auto answer = std::async (std::launch::async, [&] { return client.get ("a.js"); }).get();
    ASSERT_TRUE (answer);
    EXPECT_EQ (answer->status, 503);
    // Delivers what was queued during the wait. If the abandoned request were still waiting there,
    // the provider would run now and record its path.
    pumpMessagesFor (50);
    EXPECT_TRUE (served.paths.isEmpty()) << "work that timed out never runs";

    // Posted messages depend on the message thread just as resources do, and get the same answer.
    answer = std::async (std::launch::async, [&] { return client.postMessages ({ R"({"eventId":"x","payload":1})" }); })
                 .get();
    EXPECT_EQ (answer->status, 503);
}

TEST (WebViewServer, ShutsDownWithRequestsWaitingAndACallPendingWithoutAnsweringFromTheDeadView)
{
    // These live outside the block because they are used after the view has been destroyed: the
    // completion is called, the future is read and the flag is checked.
    vorn::webview::NativeFunctionCompletion kept;
    std::future<httplib::Result> waiting;
    bool providerAsked = false;
    {
        const auto options = Options {}.withNativeFunction (
            "later", [&] (const juce::Array<juce::var>&, auto completion) { kept = std::move (completion); });
        // Held by pointer so that the test can destroy the view at a chosen moment while the
        // client and the stream reader still exist.
        auto view = std::make_unique<WebBrowserComponent> (options.withNativeIntegrationEnabled().withResourceProvider (
                                                               [&] (const juce::String&)
                                                               {
                                                                   providerAsked = true;
                                                                   return std::optional<Resource>();
                                                               }),
                                                           WebBrowserComponent::Headless { std::chrono::seconds (30) });
        LoopbackClient client (view->getRootUrl());
        EventStreamReader stream (view->getRootUrl());
        ASSERT_TRUE (stream.waitUntilOpen());

        const auto posted = whilePumping ([&] { return client.postMessages ({ invokeMessage ("later", "[]", 1) }); });
        ASSERT_EQ (posted->status, 204);
        ASSERT_TRUE (kept);

        // A request that waits for this (message) thread while the view is destroyed on it.
        auto root = view->getRootUrl();
        // The address is captured by copy and the client is built inside the task, so nothing
        // there refers to the view.
        waiting = std::async (std::launch::async, [root] { return LoopbackClient (root).get ("a.js"); });
        // Gives the request time to reach the server and start waiting. This thread delivers no
        // messages meanwhile, so the request cannot be answered by the provider.
        std::this_thread::sleep_for (std::chrono::milliseconds (200));

        const auto started = std::chrono::steady_clock::now();
        view.reset();
        // The limit lies well below the view's timeout of 30 seconds, so passing means that the
        // shutdown released the waiting request and did not sit out the timeout.
        EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (5)) << "no deadlock at shutdown";
    }

    const auto result = waiting.get();
    // The connection may also be closed without an answer, which leaves the result empty. Both
    // endings are accepted, but an answer has to be 503.
    if (result)
    {
        EXPECT_EQ (result->status, 503);
    }
    // Provider work left in the queue would run here and set the flag, which is why the pumping
    // comes before the check.
    pumpMessagesFor (50);
    EXPECT_FALSE (providerAsked) << "the provider is never asked once its view has gone";
    // Passes by not crashing: the completion outlives its view and has to notice that there is
    // nobody left to answer.
    kept ("too late"); // must not touch the destroyed view
}

TEST (WebViewServer, StaysBelowItsRootAndTellsTheLifetimeListeners)
{
    // The listener is declared outside the view's block because it is called during the view's
    // destruction and must still exist then.
    struct Listener : vorn::webview::WebViewLifetimeListener
    {
        void webViewConstructed (vorn::webview::EventEmitter& view) override
        {
            calls.add ("constructed"), emitter = &view;
        }
        void webViewDestructed (vorn::webview::EventEmitter& view) override
        {
            calls.add ("destructed");
            // The address noted at construction has to come back at destruction, so a listener can
            // use it to find what it stored for a view.
            EXPECT_EQ (&view, emitter);
        }
        juce::StringArray calls;
        vorn::webview::EventEmitter* emitter = nullptr;
    } listener;

    {
        WebBrowserComponent view (Options {}.withWebViewLifetimeListener (&listener), WebBrowserComponent::Headless {});
        EXPECT_EQ (listener.calls, juce::StringArray ({ "constructed" }));
        EXPECT_EQ (listener.emitter, &view);

        const auto root = view.getRootUrl();
        EXPECT_TRUE (root.startsWith ("http://127.0.0.1:"));
        EXPECT_EQ (root.fromLastOccurrenceOf (":", false, false).fromFirstOccurrenceOf ("/", false, false).length(), 33)
            << "a 128-bit token in hex and the slash";

        EXPECT_TRUE (view.goToURL (WebBrowserComponent::getResourceProviderRoot()));
        EXPECT_TRUE (view.goToURL (WebBrowserComponent::getResourceProviderRoot() + "page.html"));
        EXPECT_TRUE (view.goToURL (root + "x/y.html"));
        // The second address has the right host but another port, and the empty string stands for
        // no address at all.
        for (const auto* away : { "http://example.com/", "http://127.0.0.1:1/", "file:///etc/passwd", "" })
            EXPECT_FALSE (view.goToURL (away)) << away;
        // Cuts the closing slash and the last four digits of the token, so host and port still
        // match and the token alone decides.
        EXPECT_FALSE (view.goToURL (root.substring (0, root.length() - 5)));

        WebBrowserComponent other (Options {}, WebBrowserComponent::Headless {});
        EXPECT_NE (other.getRootUrl(), root) << "each view has its own server and token";
    }
    // Checked after the block, when the view is gone. Exactly one call of each kind has to have
    // come, in this order.
    EXPECT_EQ (listener.calls, juce::StringArray ({ "constructed", "destructed" }));
}

TEST (WebViewServer, TellsThePageItsFunctionsAndRelaysByKind)
{
    const auto ignore = [] (const juce::var&) {};
    // A listener's kind is read from its event id: "__juce__slidergain" is listed under sliders as
    // "gain", and likewise for toggles and combo boxes. An id without such a prefix, here
    // "pageEvent", is listed unchanged among the global events.
    const auto options = Options {}
                             .withNativeFunction ("f1", [] (const juce::Array<juce::var>&, auto c) { c ({}); })
                             .withEventListener ("__juce__slidergain", ignore)
                             .withEventListener ("__juce__togglebypass", ignore)
                             .withEventListener ("__juce__comboBoxmode", ignore)
                             .withEventListener ("pageEvent", ignore);
    ServedView served (options);
    LoopbackClient client (served.view.getRootUrl());
    const auto page = whilePumping ([&] { return client.get (""); });
    ASSERT_TRUE (page);

    // Points just past the assignment's equals sign and blank, where the JSON text begins.
    const auto start = page->body.find ("window.__vornWebViewConfig = ")
                       + std::strlen ("window.__vornWebViewConfig = ");
    // The JSON ends at the first semicolon that is followed by a line break, so a change to how
    // the bootstrap is written out has to keep that ending.
    const auto config = juce::JSON::parse (
        juce::String (page->body.substr (start, page->body.find (";\n", start) - start)));
    const auto data = config["initialisationData"];
    // Prints the list on one line, so it can be compared with a plain string.
    const auto names = [&] (const char* list) { return juce::JSON::toString (data[list], true); };
    EXPECT_EQ (names ("__juce__platform"), "[\"linux\"]");
    EXPECT_EQ (names ("__juce__functions"), "[\"f1\"]");
    EXPECT_EQ (names ("__juce__sliders"), "[\"gain\"]");
    EXPECT_EQ (names ("__juce__toggles"), "[\"bypass\"]");
    EXPECT_EQ (names ("__juce__comboBoxes"), "[\"mode\"]");
    EXPECT_EQ (names ("__juce__registeredGlobalEventIds"), "[\"pageEvent\"]");
    // The page is given a path without host and port, token included, which it resolves against
    // its own origin.
    EXPECT_EQ (config["messages"], juce::var (juce::String (client.rootPath + "__webview__/messages")));
}

TEST (WebViewServer, ServesPagesUnchangedWithoutNativeIntegration)
{
    // This provider answers whatever path it is given, so a 404 below cannot come from the
    // provider.
    WebBrowserComponent view (
        Options {}.withResourceProvider ([] (const juce::String&)
                                         { return textResource ("<html><head></head></html>", "text/html"); }),
        WebBrowserComponent::Headless {});
    LoopbackClient client (view.getRootUrl());
    const auto answers = whilePumping (
        [&]
        {
            std::vector<httplib::Result> results;
            results.push_back (client.get (""));
            // Without native integration the event and message addresses do not exist, and the
            // request for the events is not passed on to the provider either.
            results.push_back (client.get ("__webview__/events"));
            results.push_back (client.postMessages ({}));
            return results;
        });
    EXPECT_EQ (answers[0]->body, "<html><head></head></html>");
    EXPECT_FALSE (answers[0]->has_header ("Access-Control-Allow-Origin"))
        << "no allowed origin, no cross-origin header";
    EXPECT_EQ (answers[1]->status, 404);
    EXPECT_EQ (answers[2]->status, 404);
}

TEST (WebViewServer, BuildsViewsHeadlessWhileAScopedSeamExists)
{
    {
        // While this object lives, the plain constructor below builds a headless view. It is
        // declared first and so outlasts the view.
        const WebBrowserComponent::ScopedHeadless seam;
        WebBrowserComponent view (Options {});
        // There is no browser behind the view, yet its server runs and has an address.
        EXPECT_EQ (view.getBrowser(), nullptr);
        EXPECT_TRUE (view.getRootUrl().startsWith ("http://127.0.0.1:"));
    }
}

TEST (WebViewServer, StopsRightAfterStartingEveryTime)
{
    // Each round destroys the view straight after its construction. Fifty rounds give an unlucky
    // timing between the server's start and its stop a chance to show as a hang or a crash.
    for (int i = 0; i < 50; ++i)
    {
        WebBrowserComponent view (Options {}, WebBrowserComponent::Headless {});
        ASSERT_FALSE (view.getRootUrl().isEmpty());
    }
}
