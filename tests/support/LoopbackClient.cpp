/*
 * Turns a root URL into a host, port and path, sends requests below that path, and collects the
 * server's event stream as id and payload pairs. Each EventStreamReader holds one GET open on its
 * own thread, where receive() cuts the arriving bytes into frames. The mutex guards the events and
 * both flags, and the condition variable wakes waiting callers. Shutdown must set the flag, stop
 * the client and join, in that order.
 */
#include "tests/support/LoopbackClient.h"

namespace olvanto::test
{
namespace
{
int portOf (const juce::String& rootUrl)
{
    return rootUrl.fromFirstOccurrenceOf ("http://127.0.0.1:", false, false)
        .upToFirstOccurrenceOf ("/", false, false)
        .getIntValue();
}
} // namespace

LoopbackClient::LoopbackClient (const juce::String& rootUrl)
    : origin ("http://127.0.0.1:" + std::to_string (portOf (rootUrl))),
      rootPath (("/"
                 + rootUrl.fromFirstOccurrenceOf ("http://127.0.0.1:", false, false)
                       .fromFirstOccurrenceOf ("/", false, false))
                    .toStdString()),
      port (portOf (rootUrl)), client ("127.0.0.1", portOf (rootUrl))
{
    client.set_read_timeout (10, 0);
}

httplib::Result LoopbackClient::get (const std::string& below, httplib::Headers headers)
{
    return client.Get ((rootPath + below).c_str(), headers);
}

httplib::Result LoopbackClient::post (const std::string& below, const std::string& body, httplib::Headers headers)
{
    // Headers is a multimap, so adding unconditionally would send two Origins when a test supplies
    // its own.
    if (headers.find ("Origin") == headers.end())
        headers.emplace ("Origin", origin);
    return client.Post ((rootPath + below).c_str(), headers, body, "text/plain");
}

httplib::Result LoopbackClient::postMessages (const std::vector<std::string>& messages, httplib::Headers headers)
{
    // Each message stays a string inside the array: {"a":1} travels as ["{\"a\":1}"], not as a
    // nested object.
    juce::Array<juce::var> texts;
    for (const auto& message : messages)
        texts.add (juce::String (message));
    return post ("__webview__/messages", juce::JSON::toString (texts, true).toStdString(), std::move (headers));
}

EventStreamReader::EventStreamReader (const juce::String& rootUrl, const std::string& page) : connection (rootUrl)
{
    const auto path = connection.rootPath + "__webview__/events" + (page.empty() ? "" : "?page=" + page);
    reader = std::thread (
        [this, path]
        {
            connection.client.Get (
                path.c_str(), httplib::Headers {},
                [this] (const httplib::Response&)
                {
                    {
                        const std::lock_guard<std::mutex> lock (mutex);
                        open = true;
                    }
                    changed.notify_all();
                    return true;
                },
                [this] (const char* data, std::size_t size)
                {
                    receive (data, size);
                    // receive() has released the non-recursive mutex by now; returning false here
                    // ends the GET.
                    const std::lock_guard<std::mutex> lock (mutex);
                    return ! stopping;
                });
        });
}

EventStreamReader::~EventStreamReader()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        stopping = true;
    }
    // Ends a GET that is waiting for data, which would otherwise hold up join().
    connection.client.stop();
    reader.join();
}

void EventStreamReader::receive (const char* data, std::size_t size)
{
    const std::lock_guard<std::mutex> lock (mutex);
    pending.append (data, size);
    // A chunk may end inside a frame: "data: a\ndata: 1\n\ndata: b" yields ("a", "1") and leaves
    // "data: b" pending for the next call.
    for (auto end = pending.find ("\n\n"); end != std::string::npos; end = pending.find ("\n\n"))
    {
        const auto frame = pending.substr (0, end);
        pending.erase (0, end + 2);

        std::vector<std::string> dataLines;
        for (const auto& line : juce::StringArray::fromLines (juce::String (frame)))
            if (line.startsWith ("data: "))
                dataLines.push_back (line.substring (6).toStdString());
        if (dataLines.empty())
            continue;

        std::string payload;
        // The first data line is the id; the rest, rejoined with newlines, form the payload, which
        // is empty if there are none.
        for (std::size_t i = 1; i < dataLines.size(); ++i)
            payload += (i > 1 ? "\n" : "") + dataLines[i];
        events.emplace_back (dataLines[0], payload);
    }
    changed.notify_all();
}

std::vector<std::pair<std::string, std::string>> EventStreamReader::waitFor (std::size_t count,
                                                                             std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock (mutex);
    // Running out of time is no error: the caller gets whatever has arrived, so a huge count with
    // a zero limit takes a snapshot.
    changed.wait_for (lock, limit, [&] { return events.size() >= count; });
    return events;
}

bool EventStreamReader::waitUntilOpen (std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock (mutex);
    return changed.wait_for (lock, limit, [&] { return open; });
}
} // namespace olvanto::test
