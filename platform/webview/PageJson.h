#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace vorn::webview
{
/** Parses JSON text the page sent. Answers void for text that nests arrays and objects deeper than
    `maxNesting` (the framework's parser is recursive: a body of a million "[" would overflow the
    server thread's stack) and for text that is not JSON. An integer literal too long for a 64-bit
    integer is read as the double a browser means by it (the framework's parser would overflow).
    Any thread. */
juce::var parsePageJson (const std::string& text, int maxNesting);
} // namespace vorn::webview
