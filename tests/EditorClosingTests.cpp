// Closing the editor while its page is talking to it, and what a closed editor leaves on the processor. The
// real processor and editor with the web view headless; other threads play the page (native calls, resource
// requests, relay moves, an open event stream) and the host's automation while the message thread closes the
// window. Under the sanitizers (scripts/sanitizers.sh) these are also the use-after-free checks of a close
// in mid-conversation and of every listener the editor put on the processor. Like the other tests that talk
// to a web view's server they stay out of the ThreadSanitizer set: the server's HTTP library is a system
// library built without the sanitizer, whose own locking it cannot see.
#include "editor/OlvantoAudioProcessorEditor.h"
#include "platform/webview/WebBrowserComponent.h"
#include "processor/shell/OlvantoAudioProcessor.h"
#include "tests/support/LoopbackClient.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScratchHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using olvanto::test::EventStreamReader;
using olvanto::test::LoopbackClient;

namespace
{
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

/** A page call of a native function, as the page's module posts it. */
std::string invokeMessage (const std::string& name, int resultId)
{
    return R"({"eventId":"__juce__invoke","payload":{"name":")" + name + R"(","params":[],"resultId":)"
           + std::to_string (resultId) + "}}";
}

/** A relay's event, as the page's control state sends it: one of its own, or a new value (JSON text). */
std::string relayEvent (const std::string& relay, const std::string& eventType)
{
    return R"({"eventId":")" + relay + R"(","payload":{"eventType":")" + eventType + R"("}})";
}

std::string relayValue (const std::string& relay, const std::string& value)
{
    return R"({"eventId":")" + relay + R"(","payload":{"eventType":"valueChanged","value":)" + value + "}}";
}

/** One thread of the page's (or the host's) side: does `work` over and over until told to stop, each turn
    with a client of its own whose requests give up after a second (the server may be gone). */
class Talker
{
public:
    Talker (const juce::String& rootUrl, std::function<void (LoopbackClient&, int)> workToRepeat)
        : work (std::move (workToRepeat))
    {
        done = std::async (std::launch::async,
                           [this, rootUrl]
                           {
                               LoopbackClient client (rootUrl);
                               client.client.set_connection_timeout (1, 0);
                               client.client.set_read_timeout (1, 0);
                               client.client.set_write_timeout (1, 0);
                               for (int turn = 0; ! stopping; ++turn)
                               {
                                   ++started;
                                   work (client, turn);
                                   ++turns;
                               }
                           });
    }

    /** Asks it to stop; answers whether it stopped within the limit (no request hung). */
    bool stop (std::chrono::milliseconds limit)
    {
        stopping = true;
        return done.wait_for (limit) == std::future_status::ready;
    }

    /** Turns begun, and turns whose requests have all been answered (or given up). */
    std::atomic<int> started { 0 }, turns { 0 };

private:
    std::function<void (LoopbackClient&, int)> work;
    std::atomic<bool> stopping { false };
    std::future<void> done;
};

class EditorClosingTest : public olvanto::test::EditorFixture
{
protected:
    /** Moves every parameter the host sees, each inside a gesture, as host automation does. Any thread. */
    void automateEveryParameter (float towards)
    {
        for (auto* parameter : processor.getParameters())
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (towards);
            parameter->endChangeGesture();
        }
    }
};

/** Counts the transport changes it hears. Message thread. */
struct TransportProbe : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++heard; }
    int heard = 0;
};
} // namespace

TEST_F (EditorClosingTest, ClosingWhilePageCallsRequestsAndRelayEventsAreInFlightIsSafe)
{
    // When the window closes: as soon as the page starts, while it is busy, and once it has been talking for
    // a while. Each time the message thread stops delivering for a moment first, so the calls the server
    // has taken are waiting for it when the editor goes.
    for (const int talkMs : { 0, 30, 250 })
    {
        SCOPED_TRACE ("closed after " + std::to_string (talkMs) + " ms");
        const auto root = open().getWebView().getRootUrl();
        auto stream = std::make_unique<EventStreamReader> (root);

        std::vector<std::unique_ptr<Talker>> talkers;
        // Native calls, one that answers from the processor and ones that read settings and files.
        talkers.push_back (std::make_unique<Talker> (root,
                                                     [] (LoopbackClient& client, int turn)
                                                     {
                                                         client.postMessages (
                                                             { invokeMessage ("getLiveView", turn * 3),
                                                               invokeMessage ("initModels", turn * 3 + 1),
                                                               invokeMessage ("loadSetting", turn * 3 + 2) });
                                                     }));
        // Resource requests: the page itself (rewritten for the theme) and its script.
        talkers.push_back (std::make_unique<Talker> (root, [] (LoopbackClient& client, int turn)
                                                     { client.get (turn % 2 == 0 ? "" : "olvanto.js"); }));
        // Relay moves: a slider dragged, a toggle and a combo box set.
        talkers.push_back (std::make_unique<Talker> (
            root,
            [] (LoopbackClient& client, int turn)
            {
                const auto value = std::to_string ((turn % 10) / 10.0);
                client.postMessages ({ relayEvent ("__juce__sliderdensity", "sliderDragStarted"),
                                       relayValue ("__juce__sliderdensity", value),
                                       relayEvent ("__juce__sliderdensity", "sliderDragEnded"),
                                       relayValue ("__juce__togglenorest", turn % 2 == 0 ? "true" : "false"),
                                       relayValue ("__juce__comboBoxexportbars", value) });
            }));

        // The host's automation thread, moving every parameter the relays follow once a block (a millisecond):
        // unpaced, it could post the relays' updates faster than a slow (sanitized) message thread delivers
        // them, and the framework's message loop delivers until its queue is empty.
        std::atomic<bool> automating { true };
        auto automation = std::async (std::launch::async,
                                      [this, &automating]
                                      {
                                          for (int turn = 0; automating; ++turn)
                                          {
                                              automateEveryParameter ((float) (turn % 7) / 6.0f);
                                              std::this_thread::sleep_for (1ms);
                                          }
                                      });

        pumpMessagesFor (talkMs);
        std::this_thread::sleep_for (50ms);

        // Something is in flight: a turn begun and not yet answered.
        int inFlight = 0;
        for (auto& talker : talkers)
            inFlight += talker->started - talker->turns;
        EXPECT_GT (inFlight, 0);
        if (talkMs >= 250)
        {
            for (auto& talker : talkers)
                EXPECT_GT (talker->turns, 0) << "the page was never answered while the window was open";
        }

        const auto closing = Clock::now();
        editor.reset();
        EXPECT_LT (Clock::now() - closing, 5s) << "closing waited for the page";

        // The page and the host go on talking to a closed editor for a while; then everything stops in time.
        pumpMessagesFor (100);
        automating = false;
        EXPECT_EQ (automation.wait_for (5s), std::future_status::ready);
        for (auto& talker : talkers)
            EXPECT_TRUE (talker->stop (5s)) << "a request to the closed editor hung";
        const auto streamClosing = Clock::now();
        stream.reset();
        EXPECT_LT (Clock::now() - streamClosing, 5s) << "the event stream outlived the editor";
        pumpMessages();

        // The server went with the window: nothing answers at its address any more.
        LoopbackClient late (root);
        late.client.set_connection_timeout (1, 0);
        late.client.set_read_timeout (1, 0);
        const auto answer = late.get ("");
        EXPECT_TRUE (! answer || answer->status != 200);
    }

    // A new window serves its page: nothing of the old ones stands in its way.
    LoopbackClient client (open().getWebView().getRootUrl());
    const auto page = olvanto::test::whilePumping ([&client] { return client.get (""); });
    ASSERT_TRUE (page);
    EXPECT_EQ (page->status, 200);
}

TEST_F (EditorClosingTest, AClosedEditorLeavesNoListenerOnTheProcessor)
{
    TransportProbe probe;
    processor.transportBroadcaster.addChangeListener (&probe);

    // While the window is open, a transport change and a parameter change reach its page.
    const auto root = open().getWebView().getRootUrl();
    {
        EventStreamReader stream (root);
        ASSERT_TRUE (stream.waitUntilOpen());
        const auto countOf = [&stream] (const std::string& name)
        {
            int count = 0;
            for (const auto& event : stream.waitFor (1u << 30, 0ms))
                count += event.first == name ? 1 : 0;
            return count;
        };
        pumpMessagesUntil ([&] { return countOf ("liveViewChanged") > 0; }, 5000); // the first tick's
        const auto liveViews = countOf ("liveViewChanged");
        processor.transportBroadcaster.sendSynchronousChangeMessage();
        EXPECT_TRUE (pumpMessagesUntil ([&] { return countOf ("liveViewChanged") > liveViews; }, 5000));

        auto* density = processor.parameters.getParameter ("density");
        density->setValueNotifyingHost (0.25f);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return countOf ("__juce__sliderdensity") > 0; }, 5000));
    }
    EXPECT_EQ (probe.heard, 1);

    editor.reset();
    pumpMessages();

    // Once it has gone, every parameter moved from the message thread and from another thread, with
    // gestures, and a transport change reach no part of it: under the sanitizers a listener left behind is
    // a use after free here.
    automateEveryParameter (0.8f);
    std::thread ([this] { automateEveryParameter (0.3f); }).join();
    pumpMessages();
    processor.transportBroadcaster.sendChangeMessage();
    pumpMessages();
    processor.transportBroadcaster.sendSynchronousChangeMessage();
    EXPECT_EQ (probe.heard, 3) << "the processor's own listeners still hear it";

    processor.transportBroadcaster.removeChangeListener (&probe);
}
