#pragma once

#include "platform/webview/WebViewOptions.h"

#include <cstddef>

namespace vorn::web
{
/** A resource for the web view holding a copy of size bytes from data (none when size is 0) and the MIME type.
    Any thread. */
webview::Resource makeResource (const void* data, std::size_t size, const juce::String& mimeType);

/** A resource holding the text's UTF-8 bytes, without a terminating zero, and the MIME type. Any thread. */
webview::Resource makeTextResource (const juce::String& text, const juce::String& mimeType);
} // namespace vorn::web
