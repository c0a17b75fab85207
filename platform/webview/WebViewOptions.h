#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

/*  The page-integration side of a web view. The types keep the roles, names and call shapes that the editor
    code is written against (those of the framework's later web views); the transport that carries them lives
    in this folder too, behind WebBrowserComponent.
*/
namespace vorn::webview
{
/** A file answered to the page: its bytes (owned) and the MIME type sent as its content type. */
struct Resource
{
    std::vector<std::byte> data;
    juce::String mimeType;
};

/** Answers a native call; may be called later than the call itself, on the message thread, once. */
using NativeFunctionCompletion = std::function<void (juce::var)>;

/** A function the page can call by name: its arguments as the page sent them, and the completion. */
using NativeFunction = std::function<void (const juce::Array<juce::var>&, NativeFunctionCompletion)>;

/** Receives the payload of an event the page emits. */
using EventListener = std::function<void (const juce::var&)>;

/** Maps a request path below the resource-provider root ("/" for the root itself) to a resource. */
using ResourceProvider = std::function<std::optional<Resource> (const juce::String&)>;

/** What a relay needs of its web view: sending the page an event (message thread). The web view
    drops the event while it is not showing. */
struct EventEmitter
{
    virtual ~EventEmitter() = default;
    virtual void emitEventIfBrowserIsVisible (const juce::Identifier& eventId, const juce::var& object) = 0;
};

/** Told, on the message thread, when a web view built from the options comes into being and before it
    goes; the emitter is the view's, valid between the two calls. */
struct WebViewLifetimeListener
{
    virtual ~WebViewLifetimeListener() = default;
    virtual void webViewConstructed (EventEmitter& view) = 0;
    virtual void webViewDestructed (EventEmitter& view) = 0;
};

class Options;

/** The browser engines a web view could be built on; Linux has one, so the choice is only kept. */
enum class WebViewBackend
{
    defaultBackend,
    webview2
};

/** The settings of the Windows engine (WebView2), kept as values: the Linux view does not use them. */
class WinWebView2Options
{
public:
    [[nodiscard]] WinWebView2Options withDLLLocation (const juce::File& f) const
    {
        return with (&WinWebView2Options::dllLocation, f);
    }
    [[nodiscard]] WinWebView2Options withUserDataFolder (const juce::File& f) const
    {
        return with (&WinWebView2Options::userDataFolder, f);
    }
    [[nodiscard]] WinWebView2Options withStatusBarDisabled() const
    {
        return with (&WinWebView2Options::disableStatusBar, true);
    }
    [[nodiscard]] WinWebView2Options withBuiltInErrorPageDisabled() const
    {
        return with (&WinWebView2Options::disableBuiltInErrorPage, true);
    }
    [[nodiscard]] WinWebView2Options withBackgroundColour (juce::Colour c) const
    {
        return with (&WinWebView2Options::backgroundColour, c);
    }

    juce::File getDLLLocation() const { return dllLocation; }
    juce::File getUserDataFolder() const { return userDataFolder; }
    bool getIsStatusBarDisabled() const noexcept { return disableStatusBar; }
    bool getIsBuiltInErrorPageDisabled() const noexcept { return disableBuiltInErrorPage; }
    juce::Colour getBackgroundColour() const { return backgroundColour; }

private:
    template <typename Member, typename Value>
    WinWebView2Options with (Member WinWebView2Options::*member, Value&& value) const
    {
        auto copy = *this;
        copy.*member = std::forward<Value> (value);
        return copy;
    }

    juce::File dllLocation, userDataFolder;
    bool disableStatusBar = false, disableBuiltInErrorPage = false;
    juce::Colour backgroundColour;
};

/** Something that adds its own registrations to a web view's options (the parameter relays). */
struct OptionsBuilder
{
    virtual ~OptionsBuilder() = default;
    virtual Options buildOptions (const Options& initialOptions) = 0;
};

/** How a web view is to be built: a value type, each `with...` answers a changed copy. */
class Options
{
public:
    using Backend = WebViewBackend;
    using WinWebView2 = WinWebView2Options;

    struct NamedFunction
    {
        juce::Identifier name;
        NativeFunction function;
    };

    struct NamedListener
    {
        juce::Identifier eventId;
        EventListener listener;
    };

    /** Kept as values: the Linux view has one back end and no WebView2 options. */
    [[nodiscard]] Options withBackend (Backend b) const { return with (&Options::backend, b); }
    [[nodiscard]] Options withWinWebView2Options (const WinWebView2& o) const
    {
        return with (&Options::winWebView2, o);
    }
    [[nodiscard]] Options withKeepPageLoadedWhenBrowserIsHidden() const
    {
        return with (&Options::keepPageLoaded, true);
    }
    [[nodiscard]] Options withUserAgent (juce::String ua) const { return with (&Options::userAgent, std::move (ua)); }

    /** Lets the page reach native functions, events and relays. */
    [[nodiscard]] Options withNativeIntegrationEnabled (bool enabled = true) const
    {
        return with (&Options::nativeIntegration, enabled);
    }

    /** The provider answers every GET below the root; answers carry cross-origin headers for
        `origin` only, when one is given. */
    [[nodiscard]] Options withResourceProvider (ResourceProvider provider,
                                                std::optional<juce::String> origin = std::nullopt) const
    {
        auto copy = *this;
        copy.resourceProvider = std::move (provider);
        copy.allowedOrigin = std::move (origin);
        return copy;
    }

    [[nodiscard]] Options withNativeFunction (const juce::Identifier& name, NativeFunction function) const
    {
        auto copy = *this;
        copy.nativeFunctions.push_back ({ name, std::move (function) });
        return copy;
    }

    [[nodiscard]] Options withEventListener (const juce::Identifier& eventId, EventListener listener) const
    {
        auto copy = *this;
        copy.eventListeners.push_back ({ eventId, std::move (listener) });
        return copy;
    }

    [[nodiscard]] Options withWebViewLifetimeListener (WebViewLifetimeListener* listener) const
    {
        auto copy = *this;
        copy.lifetimeListeners.push_back (listener);
        return copy;
    }

    /** Lets `builder` add its own registrations (a relay's listener and lifetime listener). */
    [[nodiscard]] Options withOptionsFrom (OptionsBuilder& builder) const { return builder.buildOptions (*this); }

    Backend getBackend() const noexcept { return backend; }
    WinWebView2 getWinWebView2BackendOptions() const { return winWebView2; }
    bool keepsPageLoadedWhenBrowserIsHidden() const noexcept { return keepPageLoaded; }
    juce::String getUserAgent() const { return userAgent; }
    bool getNativeIntegrationEnabled() const noexcept { return nativeIntegration; }
    const ResourceProvider& getResourceProvider() const noexcept { return resourceProvider; }
    const std::optional<juce::String>& getAllowedOrigin() const noexcept { return allowedOrigin; }
    const std::vector<NamedFunction>& getNativeFunctions() const noexcept { return nativeFunctions; }
    const std::vector<NamedListener>& getEventListeners() const noexcept { return eventListeners; }
    const std::vector<WebViewLifetimeListener*>& getLifetimeListeners() const noexcept { return lifetimeListeners; }

private:
    template <typename Member, typename Value>
    Options with (Member Options::*member, Value&& value) const
    {
        auto copy = *this;
        copy.*member = std::forward<Value> (value);
        return copy;
    }

    Backend backend = Backend::defaultBackend;
    WinWebView2 winWebView2;
    bool keepPageLoaded = false;
    juce::String userAgent;
    bool nativeIntegration = false;
    ResourceProvider resourceProvider;
    std::optional<juce::String> allowedOrigin;
    std::vector<NamedFunction> nativeFunctions;
    std::vector<NamedListener> eventListeners;
    std::vector<WebViewLifetimeListener*> lifetimeListeners;
};
} // namespace vorn::webview
