#include "platform/webview/WebControlRelay.h"

#include <algorithm>
#include <cmath>

namespace vorn::webview
{
namespace
{
const juce::Identifier eventTypeKey { "eventType" };
const juce::Identifier valueKey { "value" };

const juce::String requestInitialUpdateType { "requestInitialUpdate" };
const juce::String valueChangedType { "valueChanged" };
const juce::String propertiesChangedType { "propertiesChanged" };
} // namespace

WebControlRelay::WebControlRelay (const juce::String& eventIdPrefix, const juce::String& relayName)
    : name (relayName), eventId (eventIdPrefix + relayName)
{
    // An identifier cannot be empty; every relay in this product is named after its parameter.
    jassert (relayName.isNotEmpty());
}

WebControlRelay::~WebControlRelay()
{
    // A web view built from this relay's options still holds its listener: the member order of the
    // owner must destroy the view first.
    jassert (views.empty());
}

Options WebControlRelay::buildOptions (const Options& initialOptions)
{
    return initialOptions.withEventListener (eventId, [this] (const juce::var& payload) { handlePageEvent (payload); })
        .withWebViewLifetimeListener (this);
}

void WebControlRelay::emitValue()
{
    auto event = juce::DynamicObject::Ptr (new juce::DynamicObject());
    event->setProperty (eventTypeKey, valueChangedType);
    event->setProperty (valueKey, getValueForPage());
    emit (event);
}

void WebControlRelay::emitProperties()
{
    auto event = juce::DynamicObject::Ptr (new juce::DynamicObject());
    event->setProperty (eventTypeKey, propertiesChangedType);
    writeProperties (*event);
    emit (event);
}

std::optional<double> WebControlRelay::toFiniteNumber (const juce::var& value)
{
    // Booleans and strings are not numbers here, even though var would convert them.
    if (! (value.isInt() || value.isInt64() || value.isDouble()))
        return std::nullopt;

    const auto number = static_cast<double> (value);
    return std::isfinite (number) ? std::optional<double> (number) : std::nullopt;
}

void WebControlRelay::handlePageEvent (const juce::var& payload)
{
    // The page may send anything: an object without "eventType" or of an unknown type is ignored.
    const auto* object = payload.getDynamicObject();
    if (object == nullptr || ! object->getProperty (eventTypeKey).isString())
        return;

    const auto eventType = object->getProperty (eventTypeKey).toString();

    if (eventType == requestInitialUpdateType)
    {
        // Properties first: the page reads a combo box's value against its number of choices.
        emitProperties();
        emitValue();
    }
    else if (eventType == valueChangedType)
    {
        handleValueFromPage (object->getProperty (valueKey));
    }
    else
    {
        handleOtherPageEvent (eventType);
    }
}

void WebControlRelay::emit (juce::DynamicObject::Ptr event)
{
    const juce::var object (event.get());

    for (auto* view : views)
        view->emitEventIfBrowserIsVisible (eventId, object);
}

void WebControlRelay::webViewConstructed (EventEmitter& view)
{
    if (std::find (views.begin(), views.end(), &view) == views.end())
        views.push_back (&view);
}

void WebControlRelay::webViewDestructed (EventEmitter& view)
{
    const auto found = std::find (views.begin(), views.end(), &view);
    if (found == views.end())
        return;

    views.erase (found);
    pageClosed();
}
} // namespace vorn::webview
