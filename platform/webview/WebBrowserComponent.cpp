/*
 * Builds a view from its options and connects three parts: a loopback server that talks to the
 * page, a dispatcher that answers the server from the options, and a display that shows the
 * server's root. A page's post reaches the dispatcher on the message thread, which calls a native
 * function or the matching listeners; results and events travel back through the server's event
 * queue. The constructor configures the server before starting it, and creates the display after
 * that. The destructor stops the server while the options and the dispatcher still exist.
 */
#include "platform/webview/WebBrowserComponent.h"

#include "platform/webview/DisplayAvailability.h"
#include "platform/webview/DisplayProgram.h"
#include "platform/webview/DisplayView.h"
#include "platform/webview/LoopbackServer.h"
#include "platform/webview/PageBootstrap.h"

#include <atomic>

namespace vorn::webview
{
namespace
{
// Ends in a slash like the real root, so cutting the marker off a URL leaves a path that can be
// appended to the root as it is.
constexpr auto rootMarker = "http://vorn-webview.invalid/";
constexpr auto invokeEventId = "__juce__invoke";
constexpr auto completeEventId = "__juce__complete";

/** Relay kinds by the prefix of their listener's event id, with the page module's list for each. */
struct RelayKind
{
    const char* prefix;
    const char* listName;
};

// The index of an entry also picks its name list in `makeInitialisationData`. No prefix begins
// another, so an id matches at most one kind.
constexpr RelayKind relayKinds[] = {
    { "__juce__slider", "__juce__sliders" },
    { "__juce__toggle", "__juce__toggles" },
    { "__juce__comboBox", "__juce__comboBoxes" },
};

juce::var makeObject (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto object = juce::DynamicObject::Ptr (new juce::DynamicObject());
    for (const auto& [name, value] : properties)
        object->setProperty (name, value);
    return juce::var (object.get());
}

juce::var toArray (const juce::StringArray& names)
{
    juce::Array<juce::var> values;
    for (const auto& name : names)
        values.add (name);
    return values;
}
} // namespace

/** Answers the server from the options, on the message thread. */
class WebBrowserComponent::Dispatcher : public LoopbackServer::Delegate
{
public:
    explicit Dispatcher (const Options& o) : options (o) {}

    // The server needs its delegate when it is built, so the pointer is set afterwards; it must be
    // set before the server starts, because `invoke` uses it unchecked.
    void setServer (LoopbackServer& s) { server = &s; }

    std::optional<Resource> provideResource (const juce::String& path) override
    {
        if (const auto& provider = options.getResourceProvider())
            return provider (path);
        return std::nullopt;
    }

    void receivePageMessage (const juce::var& message, const juce::String& page) override
    {
        // For a var that is not an object, `getProperty` answers the default, so a void or plain
        // number message gives an empty id and a void payload.
        const auto eventId = message.getProperty ("eventId", {}).toString();
        const auto payload = message.getProperty ("payload", {});

        // The invoke id is reserved: a listener registered under it is not called.
        if (eventId == invokeEventId)
        {
            invoke (payload, page);
            return;
        }

        for (const auto& [id, listener] : options.getEventListeners())
            if (id.toString() == eventId && listener)
                listener (payload);
    }

private:
    void invoke (const juce::var& call, const juce::String& page)
    {
        const auto name = call.getProperty ("name", {});
        const auto resultId = call.getProperty ("resultId", {});
        // Without a result id there is no promise to answer, so the call is dropped silently. Only
        // void counts as missing: an id of 0 is accepted.
        if (! name.isString() || resultId.isVoid())
            return;

        const auto params = call.getProperty ("params", {});
        // Params that are not an array are ignored, so a bare 5 calls the function with no
        // arguments.
        const auto arguments = params.isArray() ? *params.getArray() : juce::Array<juce::var>();

        // The completion may be kept and called after the view is gone: it holds only the event
        // queue, weakly, and answers once, to the page load that called.
        auto completion = [queue = server->getEventQueue(), resultId, pageName = page.toStdString(),
                           done = std::make_shared<std::atomic<bool>> (false)] (juce::var result)
        {
            // Copies of the completion share this flag, and the atomic exchange lets just one
            // caller through, even when two threads complete at once.
            if (done->exchange (true))
                return;
            if (auto events = queue.lock())
            {
                const auto payload = makeObject ({ { "promiseId", resultId }, { "result", result } });
                // The JSON is written on one line because event stream frames are line-based.
                // Pushing with the page name, unlike `emitEvent`, keeps the answer from a later
                // page load.
                if (auto frame = LoopbackServer::makeEventFrame (completeEventId, juce::JSON::toString (payload, true)))
                    events->push (std::move (*frame), pageName);
            }
        };

        for (const auto& [functionName, function] : options.getNativeFunctions())
        {
            if (functionName.toString() == name.toString() && function)
            {
                // The first usable function with this name wins. The completion is moved away
                // here, so the loop must return at once.
                function (arguments, std::move (completion));
                return;
            }
        }
        // Also reached when the name is registered with an empty function. For result id 7 the
        // page receives promiseId 7 with result null.
        completion (juce::var());
    }

    const Options& options;
    LoopbackServer* server = nullptr;
};

namespace
{
// Set only by tests, through ScopedHeadless, on the message thread; read there when a view is built.
std::optional<WebBrowserComponent::Headless> headlessViews;
} // namespace

WebBrowserComponent::ScopedHeadless::ScopedHeadless() : ScopedHeadless (Headless {}) {}

// Saving the earlier value lets scopes nest: when an inner one ends, the outer one's settings
// apply again. They must therefore end in reverse order of creation.
WebBrowserComponent::ScopedHeadless::ScopedHeadless (Headless settings) : previous (headlessViews)
{
    headlessViews = settings;
}

WebBrowserComponent::ScopedHeadless::~ScopedHeadless()
{
    headlessViews = previous;
}

WebBrowserComponent::WebBrowserComponent (const Options& o) : WebBrowserComponent (o, headlessViews) {}

// The explicit optional selects the private constructor; passing `h` itself would make this
// constructor delegate to itself.
WebBrowserComponent::WebBrowserComponent (const Options& o, Headless h)
    : WebBrowserComponent (o, std::optional<Headless> (h))
{
}

// The dispatcher refers to the member `options`, not the caller's `o`, so the caller's object may
// go once the view is built.
WebBrowserComponent::WebBrowserComponent (const Options& o, std::optional<Headless> h)
    : options (o), headless (h.has_value()), dispatcher (std::make_unique<Dispatcher> (options))
{
    LoopbackServer::Limits limits;
    if (h.has_value())
        limits.messageThreadTimeout = h->messageThreadTimeout;

    server = std::make_unique<LoopbackServer> (*dispatcher, limits);
    dispatcher->setServer (*server);

    // A marker, with or without a path after it, becomes the bare origin, since the Origin a
    // browser sends has no path or trailing slash.
    if (const auto& allowed = options.getAllowedOrigin(); allowed.has_value())
        server->setAllowedOrigin (allowed->startsWith (rootMarker) ? server->getOrigin() : *allowed);

    if (options.getNativeIntegrationEnabled())
    {
        const auto rootPath = server->getRootPath();
        const auto config = makeObject ({ { "messages", rootPath + "__webview__/messages" },
                                          { "events", rootPath + "__webview__/events" },
                                          { "initialisationData", makeInitialisationData() } });
        server->setPageBootstrap (PageBootstrap::makeScriptElement (config));
    }

    server->start();

    // Without an X display there is no window to plug the page into: the view then shows nothing.
    if (! headless && hasDisplayToShowOn())
    {
        browser = std::make_unique<DisplayView> (server->getRoot(), findDisplayProgram());
        addAndMakeVisible (*browser);
    }

    for (auto* listener : options.getLifetimeListeners())
        if (listener != nullptr)
            listener->webViewConstructed (*this);
}

WebBrowserComponent::~WebBrowserComponent()
{
    for (auto* listener : options.getLifetimeListeners())
        if (listener != nullptr)
            listener->webViewDestructed (*this);

    // Before the options (their functions and listeners) and the dispatcher go: no request reaches them
    // after this, and a request still waiting for the message thread gets 503 from the live server.
    server->stop();
    browser.reset();
}

juce::String WebBrowserComponent::getResourceProviderRoot()
{
    return rootMarker;
}

juce::String WebBrowserComponent::getRootUrl() const
{
    return server->getRoot();
}

bool WebBrowserComponent::isBelowRoot (const juce::String& url) const
{
    const auto root = server->getRoot();
    // The root's final slash matters: with a root path of "/ab/", "/abc" is not below it. An empty
    // root is excluded first, as any string starts with the empty string.
    return root.isNotEmpty() && (url.startsWith (root) || url == root.dropLastCharacters (1));
}

bool WebBrowserComponent::goToURL (const juce::String& url)
{
    const auto target = url.startsWith (rootMarker) ? server->getRoot() + url.substring ((int) strlen (rootMarker))
                                                    : url;
    if (! isBelowRoot (target))
        return false;

    // Without a display the answer is still true: it tells that the address was accepted, not that
    // a page was loaded.
    if (browser != nullptr)
        browser->goToURL (target);
    return true;
}

void WebBrowserComponent::emitEventIfBrowserIsVisible (const juce::Identifier& eventId, const juce::var& object)
{
    if (headless || isShowing())
        sendEvent (eventId, object);
}

void WebBrowserComponent::sendEvent (const juce::Identifier& eventId, const juce::var& object)
{
    server->emitEvent (eventId.toString(), juce::JSON::toString (object, true));
}

DisplayView* WebBrowserComponent::getBrowser() const noexcept
{
    return browser.get();
}

void WebBrowserComponent::startFileDrag (const juce::File& file, DragOutcome outcome)
{
    if (browser == nullptr)
    {
        outcome ("the editor's page has no display");
        return;
    }
    browser->startFileDrag (file, std::move (outcome));
}

void WebBrowserComponent::resized()
{
    // Sizes can change while there is no display, as in a headless view.
    if (browser != nullptr)
        browser->setBounds (getLocalBounds());
}

juce::var WebBrowserComponent::makeInitialisationData() const
{
    juce::StringArray functions, globalEvents;
    std::array<juce::StringArray, std::size (relayKinds)> relays;

    for (const auto& function : options.getNativeFunctions())
        functions.addIfNotAlreadyThere (function.name.toString());

    for (const auto& listener : options.getEventListeners())
    {
        const auto id = listener.eventId.toString();
        bool isRelay = false;
        for (std::size_t kind = 0; kind < std::size (relayKinds); ++kind)
        {
            // "__juce__slidergain" adds "gain" to the slider list; the bare prefix names no relay
            // and is listed as a global event.
            if (id.startsWith (relayKinds[kind].prefix) && id.length() > (int) strlen (relayKinds[kind].prefix))
            {
                relays[kind].addIfNotAlreadyThere (id.substring ((int) strlen (relayKinds[kind].prefix)));
                isRelay = true;
            }
        }
        if (! isRelay)
            globalEvents.addIfNotAlreadyThere (id);
    }

    auto data = juce::DynamicObject::Ptr (new juce::DynamicObject());
    data->setProperty ("__juce__platform", toArray ({ "linux" }));
    data->setProperty ("__juce__functions", toArray (functions));
    data->setProperty ("__juce__registeredGlobalEventIds", toArray (globalEvents));
    // Each kind gets its property even with no relays, so the page finds an empty array rather
    // than nothing.
    for (std::size_t kind = 0; kind < std::size (relayKinds); ++kind)
        data->setProperty (relayKinds[kind].listName, toArray (relays[kind]));
    return juce::var (data.get());
}
} // namespace vorn::webview
