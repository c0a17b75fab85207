#pragma once

#include "platform/webview/EventQueue.h"
#include "platform/webview/MessageThreadHandoff.h"
#include "platform/webview/WebViewOptions.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace httplib
{
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace vorn::webview
{
/** One web view's HTTP server on the loopback interface: it serves the view's resources, takes the
    page's messages and streams the plug-in's events to the page.

    Addresses: the root is "http://127.0.0.1:<port>/<token>/", the port picked by the system, the token
    128 random bits. Below the root, GET asks the delegate for a resource (HTML answers get the page's
    bootstrap script first), "__webview__/messages" takes POSTs of the page's messages (a JSON array of
    JSON texts) and "__webview__/events" is the Server-Sent Events stream of the plug-in's events. Each
    page load names itself (the "X-Webview-Page" header of its POSTs, the "page" parameter of its stream)
    so that answers to its calls reach it and no later page.

    Loopback is reachable by every local program and by any page in the user's browser, so a request is
    refused (nothing in the body) when its Host is not this server's own (403: DNS rebinding), its path
    lacks the token (404), or it is a POST whose Origin is not the root's origin (403). Bodies are capped;
    cross-origin headers name only the allowed origin; the token is never logged.

    The delegate runs on the message thread only: a server thread hands the work over and waits with a
    time limit, answering 503 when it passes. `stop` (also run by the destructor) ends every wait, closes
    the event stream and joins the server's threads, so no request reaches the delegate after it.
*/
class LoopbackServer
{
public:
    /** What the server asks of its owner; every call comes on the message thread. */
    struct Delegate
    {
        virtual ~Delegate() = default;

        /** The resource for a path below the root ("/" for the root itself) as the request wrote it: still
            escaped, query included. None answers 404. */
        virtual std::optional<Resource> provideResource (const juce::String& path) = 0;

        /** One message the page posted, parsed from JSON; `page` names the page load that sent it
            (empty when the page did not say), for answers meant for that page only. */
        virtual void receivePageMessage (const juce::var& message, const juce::String& page) = 0;
    };

    /** Limits of one server. */
    struct Limits
    {
        std::chrono::milliseconds messageThreadTimeout { 10000 }; ///< a host's message thread can be busy a while
        std::size_t maxBodyBytes = 1 << 20;                       ///< 1 MiB per request body
        std::size_t maxQueuedEvents = 4096;                       ///< events waiting for the page's stream
        std::size_t maxQueuedEventBytes = 16 << 20;               ///< and their bytes
    };

    /** Message thread: binds a port on 127.0.0.1 and makes the token; serves nothing until `start`. */
    LoopbackServer (Delegate& delegate, Limits limits);

    /** Message thread: stops first. */
    ~LoopbackServer();

    /** Message thread, before `start`: the origin whose pages may read the answers (cross-origin
        header); none by default. */
    void setAllowedOrigin (std::optional<juce::String> origin);

    /** Message thread, before `start`: the script element put at the top of every HTML answer; with
        none, pages are served unchanged and the message and event addresses answer 404. */
    void setPageBootstrap (std::optional<std::string> scriptElement);

    /** Message thread: starts serving; answers false when no port could be bound. */
    bool start();

    /** Any thread: ends waits, closes the event stream and joins the server. Idempotent. */
    void stop();

    /** Any thread: whether a port is bound and the server has been started and not stopped. */
    bool isRunning() const;

    /** Any thread: "http://127.0.0.1:<port>/<token>/", or empty when no port could be bound. */
    juce::String getRoot() const;

    /** Any thread: "http://127.0.0.1:<port>". */
    juce::String getOrigin() const;

    /** Any thread: the path of the root, "/<token>/". */
    juce::String getRootPath() const;

    /** Any thread: queues an event for the page's stream (payload as JSON text); answers whether it
        was kept. Event ids holding a line break are refused. */
    bool emitEvent (const juce::String& eventId, const juce::String& payloadJson);

    /** Any thread: the event queue, for senders that may outlive the server (a late completion). */
    std::weak_ptr<EventQueue> getEventQueue() const { return events; }

    /** Any thread: a Server-Sent Events frame for an event, or none when the id holds a line break. */
    static std::optional<std::string> makeEventFrame (const juce::String& eventId, const juce::String& payloadJson);

private:
    bool screen (const httplib::Request& request, httplib::Response& response) const;
    void serveGet (const httplib::Request& request, httplib::Response& response);
    void servePost (const httplib::Request& request, httplib::Response& response);
    void serveEventStream (const std::string& page, httplib::Response& response);
    void addCommonHeaders (httplib::Response& response) const;
    std::optional<std::string> pathBelowRoot (const httplib::Request& request) const;

    Delegate& delegate;
    const Limits limits;

    // Set on the message thread before `start`, read-only while serving.
    std::string token;
    int port = -1;
    std::optional<std::string> allowedOrigin;
    std::optional<std::string> pageBootstrap;

    MessageThreadHandoff handoff;
    std::shared_ptr<EventQueue> events;
    std::unique_ptr<httplib::Server> server;
    std::thread listener;
    std::atomic<bool> running { false };
    std::atomic<bool> listenerDone { false }; // set by the listener thread as it returns
};
} // namespace vorn::webview
