#pragma once

#include "platform/webview/WebViewOptions.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vorn::webview
{
class DisplayView;
class LoopbackServer;

/** A web view with page integration: the display program shows the page (`DisplayView`), and a loopback
    HTTP server of this view's own carries everything between the page and the plug-in (resources,
    native functions, events, relays), as `Options` describes it.

    Roots: each view serves below its own root "http://127.0.0.1:<port>/<token>/" (`getRootUrl`). Code
    that builds options runs before any view exists, so the static `getResourceProviderRoot` answers a
    fixed marker instead; a view reads that marker, wherever it appears as the allowed origin or at the
    start of a URL given to `goToURL`, as its own root. The page itself can always use relative URLs.

    The page's messages: "__juce__invoke" calls the named native function, whose completion answers
    the page with the event "__juce__complete" {promiseId, result} (an unknown name is answered with
    null at once, so the page's promise does not hang); any other event id goes to the listeners
    registered for it. Relays register their listeners under "__juce__slider<name>",
    "__juce__toggle<name>" and "__juce__comboBox<name>"; from these ids the view tells the page module
    which relays exist.

    Headless (the test seam): no browser is shown, the page is driven by a browser that the test starts
    at `getRootUrl`, and the view counts as visible all the time, so every event is sent.

    Message thread only, except where a member says otherwise.
*/
class WebBrowserComponent : public juce::Component, public EventEmitter
{
public:
    /** Builds the view without a browser of its own (tests). */
    struct Headless
    {
        std::chrono::milliseconds messageThreadTimeout { 10000 }; ///< how long a request waits for the message thread
    };

    /** Test seam for code that builds its views itself (an editor): while one of these exists, views
        built with the one-argument constructor are headless too. Message thread. */
    class ScopedHeadless
    {
    public:
        ScopedHeadless();
        explicit ScopedHeadless (Headless settings);
        ~ScopedHeadless();

    private:
        std::optional<Headless> previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedHeadless)
    };

    /** Message thread: starts the view's server and the display program that shows the page (plugged into
        this component's window), then tells the options' lifetime listeners; headless instead while a
        `ScopedHeadless` exists. */
    explicit WebBrowserComponent (const Options& options);

    /** Message thread: the same without a browser of its own. */
    WebBrowserComponent (const Options& options, Headless headless);

    /** Message thread: tells the lifetime listeners, then stops the server (joining its threads) before
        any registered function, listener or provider goes. */
    ~WebBrowserComponent() override;

    /** Any thread: the marker that stands for a view's own root in options and in `goToURL`. */
    static juce::String getResourceProviderRoot();

    /** Any thread: this view's root, "http://127.0.0.1:<port>/<token>/"; empty when no port could be bound. */
    juce::String getRootUrl() const;

    /** Message thread: shows `url`, read with the marker as this view's root; answers false, and stays
        where it is, for any address that is not below the root. */
    bool goToURL (const juce::String& url);

    /** Any thread: whether `url` lies below this view's root (the root itself included). */
    bool isBelowRoot (const juce::String& url) const;

    /** Message thread (any thread is safe): sends the page an event, or drops it while this component is
        not showing (a headless view always sends). */
    void emitEventIfBrowserIsVisible (const juce::Identifier& eventId, const juce::var& object) override;

    /** Message thread: the display of the page, or nullptr when headless or without an X display. */
    DisplayView* getBrowser() const noexcept;

    /** Answers a file drag: empty when the drag began, else why it did not. */
    using DragOutcome = std::function<void (const juce::String& error)>;

    /** Message thread: starts dragging `file` out of the page while a mouse button is held on it (the page's
        drag gesture). `outcome` is called once, later or at once: a headless view never drags. */
    void startFileDrag (const juce::File& file, DragOutcome outcome);

    /** Message thread. */
    void resized() override;

private:
    class Dispatcher;

    WebBrowserComponent (const Options& options, std::optional<Headless> headless);

    void sendEvent (const juce::Identifier& eventId, const juce::var& object);
    juce::var makeInitialisationData() const;

    const Options options;
    const bool headless;
    std::unique_ptr<Dispatcher> dispatcher; // answers the server's calls from the options
    std::unique_ptr<LoopbackServer> server; // stopped explicitly in the destructor, before the rest goes
    std::unique_ptr<DisplayView> browser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebBrowserComponent)
};
} // namespace vorn::webview
