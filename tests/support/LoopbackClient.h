#pragma once

#include <juce_core/juce_core.h>

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/MessagePump.h"

namespace olvanto::test
{
/** Runs `work` on a thread of its own while the calling (message) thread delivers messages, so the
    work may talk to a server that needs the message thread; answers the work's result. */
template <typename Work>
auto whilePumping (Work work, std::chrono::milliseconds limit = std::chrono::seconds (10))
{
    auto future = std::async (std::launch::async, std::move (work));
    const auto end = std::chrono::steady_clock::now() + limit;
    while (future.wait_for (std::chrono::milliseconds (0)) != std::future_status::ready
           && std::chrono::steady_clock::now() < end)
        pumpMessagesFor (5);
    return future.get();
}

/** An HTTP client for one web view's loopback server, speaking as the page would (its Host and Origin). */
struct LoopbackClient
{
    /** Parses "http://127.0.0.1:<port>/<token>/". */
    explicit LoopbackClient (const juce::String& rootUrl);

    /** GET of a path below the root ("" is the root); extra headers replace the page's. */
    httplib::Result get (const std::string& below, httplib::Headers headers = {});

    /** POST of the page's messages (each a JSON text) to the view's message address. */
    httplib::Result postMessages (const std::vector<std::string>& messages, httplib::Headers headers = {});

    /** POST of a raw body below the root. */
    httplib::Result post (const std::string& below, const std::string& body, httplib::Headers headers = {});

    std::string origin;   ///< "http://127.0.0.1:<port>"
    std::string rootPath; ///< "/<token>/"
    int port = 0;
    httplib::Client client;
};

/** Reads a view's event stream on a thread of its own and collects its events as (id, payload JSON). */
class EventStreamReader
{
public:
    /** Opens the stream as the page load `page` (none when empty). */
    explicit EventStreamReader (const juce::String& rootUrl, const std::string& page = {});
    ~EventStreamReader();

    /** Waits (without pumping messages) until `count` events arrived; answers a copy of all so far. */
    std::vector<std::pair<std::string, std::string>>
    waitFor (std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds (5));

    /** Waits until the stream's headers have arrived. */
    bool waitUntilOpen (std::chrono::milliseconds limit = std::chrono::seconds (5));

private:
    void receive (const char* data, std::size_t size);

    LoopbackClient connection;
    std::mutex mutex;
    std::condition_variable changed;
    std::string pending;
    std::vector<std::pair<std::string, std::string>> events;
    bool open = false;
    bool stopping = false;
    std::thread reader;
};
} // namespace olvanto::test
