#include "platform/webview/LoopbackServer.h"

#include "platform/webview/PageBootstrap.h"
#include "platform/webview/PageJson.h"
#include "platform/text/WellFormedUtf8.h"

#include <httplib.h>

#include <sys/random.h>

#include <array>
#include <random>

namespace vorn::webview
{
namespace
{
constexpr auto messagesPath = "/__webview__/messages";
constexpr auto eventsPath = "/__webview__/events";

// Enough threads for a page's parallel requests (browsers open up to six per host) plus the event
// stream; more only queue.
constexpr std::size_t serverThreads = 8;

// An idle stream sends a comment this often, which also finds out when the page has gone.
constexpr auto streamIdleInterval = std::chrono::seconds (15);

// Deepest nesting of arrays and objects accepted in the page's messages; theirs is a handful.
constexpr int maxJsonNesting = 64;

// Frames written to the stream in one piece at most.
constexpr std::size_t streamWriteBytes = 64 * 1024;

// Gives 32 lower-case hex digits, which can stand in a URL path without escaping.
std::string makeToken()
{
    std::array<unsigned char, 16> bytes {}; // 128 bits
    std::size_t filled = 0;
    while (filled < bytes.size())
    {
        // The call may deliver fewer bytes than asked, so the loop goes on from what is filled; an
        // error leaves the array short and selects the fallback below.
        const auto got = getrandom (bytes.data() + filled, bytes.size() - filled, 0);
        if (got <= 0)
            break;
        filled += static_cast<std::size_t> (got);
    }

    if (filled < bytes.size())
    {
        std::random_device device; // the kernel's generator as well, through another door
        for (auto& b : bytes)
            b = static_cast<unsigned char> (device());
    }

    static constexpr char hex[] = "0123456789abcdef";
    std::string token;
    for (const auto b : bytes)
    {
        // The high half comes first: 0xa7 gives "a7".
        token += hex[b >> 4];
        token += hex[b & 0x0f];
    }
    return token;
}

/** Compares without stopping at the first difference, so timing tells nothing about the token. */
bool sameSecret (const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char> (a[i] ^ b[i]);
    return difference == 0;
}

// Touches only A to Z, so the result does not depend on the process's locale, which a host may
// have set.
std::string lowerAscii (std::string text)
{
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char> (c - 'A' + 'a');
    return text;
}

/** "scheme://authority" of a URL (the origin a browser sends), or the text itself when it has no path. */
std::string originOf (const std::string& url)
{
    const auto scheme = url.find ("://");
    if (scheme == std::string::npos)
        return url;
    // The search starts after "://", or its slashes would be taken for the start of the path.
    const auto path = url.find ('/', scheme + 3);
    return path == std::string::npos ? url : url.substr (0, path);
}

/** A page load's name as the page sent it, when it is one (1 to 64 lower-case hex digits), else empty. */
std::string pageNameOf (const std::string& text)
{
    // With an empty name a stream takes only the frames that are for any page.
    if (text.empty() || text.size() > 64)
        return {};
    for (const auto c : text)
        if (! ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return {};
    return text;
}

// Compares the beginning only, so that a type with parameters, such as "text/html; charset=utf-8",
// counts too.
bool isHtml (const juce::String& mimeType)
{
    return mimeType.trim().startsWithIgnoreCase ("text/html");
}
} // namespace

LoopbackServer::LoopbackServer (Delegate& d, Limits l)
    : delegate (d), limits (l), token (makeToken()),
      events (std::make_shared<EventQueue> (l.maxQueuedEvents, l.maxQueuedEventBytes)),
      server (std::make_unique<httplib::Server>())
{
    server->new_task_queue = [] { return new httplib::ThreadPool (serverThreads); };
    // A response goes out as two writes, the headers and then the body. Nagle's algorithm would hold the body
    // back on a kept-alive connection until the browser acknowledges the headers, which it delays by some
    // 40 ms: every page file after a connection's first would wait that long.
    server->set_tcp_nodelay (true);
    server->set_payload_max_length (limits.maxBodyBytes);
    server->set_pre_routing_handler (
        [this] (const httplib::Request& request, httplib::Response& response)
        {
            return screen (request, response) ? httplib::Server::HandlerResponse::Unhandled
                                              : httplib::Server::HandlerResponse::Handled;
        });
    server->Get (".*", [this] (const httplib::Request& request, httplib::Response& response)
                 { serveGet (request, response); });
    server->Post (".*", [this] (const httplib::Request& request, httplib::Response& response)
                  { servePost (request, response); });
    port = server->bind_to_any_port ("127.0.0.1");
}

LoopbackServer::~LoopbackServer()
{
    // The listener and the handlers use this object, so they must have ended before its members
    // go.
    stop();
}

void LoopbackServer::setAllowedOrigin (std::optional<juce::String> origin)
{
    // No origin, or an empty one, means that no Access-Control-Allow-Origin header is sent. The
    // handlers read this value without a lock, so it is to be set before start.
    allowedOrigin.reset();
    if (origin.has_value() && origin->isNotEmpty())
        allowedOrigin = originOf (origin->toStdString());
}

void LoopbackServer::setPageBootstrap (std::optional<std::string> scriptElement)
{
    // Without a bootstrap the server only hands out resources: the events and messages paths
    // answer 404 and HTML goes out unchanged. Like the allowed origin, it is read without a lock
    // and belongs before start.
    pageBootstrap = std::move (scriptElement);
}

bool LoopbackServer::start()
{
    // A second call starts no second listener; assigning to a thread that is still joinable would
    // end the process.
    if (port <= 0 || listener.joinable())
        return isRunning();

    listener = std::thread (
        [this]
        {
            server->listen_after_bind();
            // Set once listening has ended, whether it failed at once or was stopped; both the
            // wait in start and the loop in stop rely on it.
            listenerDone = true;
        });

    // Waits about five seconds at most (5000 turns of 1 ms), less when the listener is up or has
    // already returned.
    for (int i = 0; i < 5000 && ! server->is_running() && ! listenerDone; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    running = server->is_running();
    return running;
}

void LoopbackServer::stop()
{
    running = false;
    // Both calls come before the join because pool threads may be waiting in either. A stream
    // waits up to 15 seconds for frames, and the listener returns only after its pool has
    // finished.
    handoff.stop();
    events->close();
    if (listener.joinable())
    {
        // The server's stop only reaches a listener that has begun listening: repeat it until the
        // listener has returned, so a stop right after the start cannot leave it running.
        while (! listenerDone)
        {
            server->stop();
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        listener.join();
    }
}

bool LoopbackServer::isRunning() const
{
    return running;
}

juce::String LoopbackServer::getOrigin() const
{
    return port > 0 ? "http://127.0.0.1:" + juce::String (port) : juce::String();
}

juce::String LoopbackServer::getRootPath() const
{
    return "/" + juce::String (token) + "/";
}

juce::String LoopbackServer::getRoot() const
{
    return port > 0 ? getOrigin() + getRootPath() : juce::String();
}

std::optional<std::string> LoopbackServer::makeEventFrame (const juce::String& eventId, const juce::String& payloadJson)
{
    // A line break in the name would end its data line and let the rest pass as stream fields of
    // its own.
    if (eventId.containsAnyOf ("\r\n"))
        return std::nullopt;

    // The name is the first data line: "gain" with payload 0.5 reaches the page as "gain\n0.5", to
    // be split at the first line break. The blank line at the end is what makes the page's stream
    // deliver the event.
    std::string frame = "data: " + eventId.toStdString() + "\n";
    // Each line of the payload becomes a data line; the page's stream joins them with "\n" again.
    for (const auto& line : juce::StringArray::fromLines (payloadJson))
        frame += "data: " + line.toStdString() + "\n";
    frame += "\n";
    return frame;
}

bool LoopbackServer::emitEvent (const juce::String& eventId, const juce::String& payloadJson)
{
    auto frame = makeEventFrame (eventId, payloadJson);
    // Pushed without a page name, so whichever stream is reading gets it.
    return frame.has_value() && events->push (std::move (*frame));
}

bool LoopbackServer::screen (const httplib::Request& request, httplib::Response& response) const
{
    const auto refuse = [&] (int status)
    {
        response.status = status;
        response.body.clear();
        return false;
    };

    const auto suffix = ":" + std::to_string (port);
    const auto host = lowerAscii (request.get_header_value ("Host"));
    // Another site's name that resolves to this machine still arrives as that name and is refused.
    // Exactly one header is required, as the lookup above reads just the first.
    if (request.get_header_value_count ("Host") != 1 || (host != "127.0.0.1" + suffix && host != "localhost" + suffix))
        return refuse (403);

    const auto prefix = "/" + token + "/";
    // The prefix includes the slash after the token, so "/<token>" alone gets 404. pathBelowRoot
    // and the handlers rely on this when they cut the path without checking its length.
    if (request.path.size() < prefix.size() || ! sameSecret (request.path.substr (0, prefix.size()), prefix))
        return refuse (404);

    if (request.method == "POST" && request.get_header_value ("Origin") != getOrigin().toStdString())
        return refuse (403);

    // OPTIONS is refused too, so a cross-origin request that needs a preflight fails even when an
    // allowed origin is set.
    if (request.method != "GET" && request.method != "HEAD" && request.method != "POST")
        return refuse (405);

    return true;
}

void LoopbackServer::addCommonHeaders (httplib::Response& response) const
{
    // With no-store the browser asks the delegate again on each load, and nosniff holds it to the
    // type given here.
    response.set_header ("Cache-Control", "no-store");
    response.set_header ("X-Content-Type-Options", "nosniff");
    if (allowedOrigin.has_value())
        response.set_header ("Access-Control-Allow-Origin", *allowedOrigin);
}

std::optional<std::string> LoopbackServer::pathBelowRoot (const httplib::Request& request) const
{
    // The target after "/<token>" as the page wrote it, still escaped, so it begins with "/": the delegate
    // decodes a name once, where it knows what a name is. Decoded here, "%3F" would pass for the query's start,
    // "%00" would cut the name short and "%2F" would add a folder. A token spelled with escapes matches the
    // decoded path only, and a target holding a NUL or bytes that are not UTF-8 is no address of ours.
    const auto prefix = "/" + token + "/";
    const auto& target = request.target;
    if (target.compare (0, prefix.size(), prefix) != 0 || ! isWellFormedUtf8 (target.data(), target.size()))
        return std::nullopt;
    return target.substr (1 + token.size());
}

void LoopbackServer::serveGet (const httplib::Request& request, httplib::Response& response)
{
    addCommonHeaders (response);
    const auto path = pathBelowRoot (request);

    if (request.path.substr (1 + token.size()) == eventsPath)
    {
        if (pageBootstrap.has_value())
            serveEventStream (pageNameOf (request.get_param_value ("page")), response);
        else
            response.status = 404;
        return;
    }

    if (! path.has_value())
    {
        response.status = 404;
        return;
    }

    std::optional<Resource> resource;
    const auto outcome = handoff.call (
        [&] { resource = delegate.provideResource (juce::String::fromUTF8 (path->data(), (int) path->size())); },
        limits.messageThreadTimeout);

    if (outcome != MessageThreadHandoff::Outcome::done)
    {
        response.status = 503;
        response.set_header ("Retry-After", "1");
        return;
    }

    if (! resource.has_value())
    {
        response.status = 404;
        return;
    }

    const auto mimeType = resource->mimeType.isNotEmpty() ? resource->mimeType.toStdString()
                                                          : std::string ("application/octet-stream");
    const auto* bytes = reinterpret_cast<const char*> (resource->data.data());
    if (pageBootstrap.has_value() && isHtml (resource->mimeType))
        response.set_content (
            PageBootstrap::insertIntoHtml (std::string (bytes, resource->data.size()), *pageBootstrap), mimeType);
    else
        response.set_content (bytes, resource->data.size(), mimeType);
    response.status = 200;
}

void LoopbackServer::servePost (const httplib::Request& request, httplib::Response& response)
{
    addCommonHeaders (response);

    if (! pageBootstrap.has_value() || request.path.substr (1 + token.size()) != messagesPath)
    {
        response.status = 404;
        return;
    }

    // Parsed here, on the server thread; only the dispatch needs the message thread.
    const auto batch = parsePageJson (request.body, maxJsonNesting);
    // The body is an array of strings that each hold a JSON object, such as ["{\"a\":1}"]. A body
    // of another shape is refused whole, while a single bad entry is skipped below and the others
    // still go through.
    if (! batch.isArray())
    {
        response.status = 400;
        return;
    }

    std::vector<juce::var> messages;
    for (const auto& text : *batch.getArray())
    {
        if (! text.isString())
            continue;
        if (auto message = parsePageJson (text.toString().toStdString(), maxJsonNesting); message.isObject())
            messages.push_back (std::move (message));
    }

    const auto page = juce::String (pageNameOf (request.get_header_value ("X-Webview-Page")));
    // One handoff carries the whole batch, so its messages reach the delegate in the order the
    // page sent them.
    const auto outcome = handoff.call (
        [&]
        {
            for (const auto& message : messages)
                delegate.receivePageMessage (message, page);
        },
        limits.messageThreadTimeout);

    if (outcome != MessageThreadHandoff::Outcome::done)
    {
        response.status = 503;
        response.set_header ("Retry-After", "1");
        return;
    }
    response.status = 204;
}

void LoopbackServer::serveEventStream (const std::string& page, httplib::Response& response)
{
    // The provider below runs after this method has returned, again and again, so it holds the
    // queue and the flag by shared pointer and never touches this object.
    auto queue = events;
    // Opening also ends the stream of an earlier page load, which gives its pool thread back.
    const auto stream = queue->openStream (page);
    auto greeted = std::make_shared<bool> (false);

    response.status = 200;
    response.set_chunked_content_provider (
        "text/event-stream",
        [queue, stream, greeted] (std::size_t, httplib::DataSink& sink)
        {
            if (! *greeted)
            {
                // Sends the headers at once, so the page's stream opens before the first event.
                *greeted = true;
                // The retry field sets the page's delay before it reconnects to 1000 ms.
                static const std::string hello = "retry: 1000\n\n";
                return sink.write (hello.data(), hello.size());
            }

            std::string frames;
            std::uint64_t last = 0;
            switch (queue->waitForFrames (stream, streamIdleInterval, streamWriteBytes, frames, last))
            {
                case EventQueue::Wait::frames:
                    // A failed write returns before markDelivered, so the frames stay queued for
                    // the next stream.
                    if (! sink.write (frames.data(), frames.size()))
                        return false;
                    queue->markDelivered (stream, last);
                    return true;
                case EventQueue::Wait::idle:
                {
                    // A line that begins with a colon is a comment to the page's stream and raises
                    // no event.
                    static const std::string comment = ": idle\n\n";
                    return sink.write (comment.data(), comment.size());
                }
                case EventQueue::Wait::ended: break;
            }
            // Ends the chunked body properly, so the page sees a finished response rather than a
            // broken one.
            sink.done();
            return true;
        });
}
} // namespace vorn::webview
