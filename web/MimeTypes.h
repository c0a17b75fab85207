#pragma once

#include <juce_core/juce_core.h>

namespace vorn::web
{
/** The MIME type the web view is sent for a file name, by its lower-cased extension (the text after the last
    "."; a name without a "." is taken whole): the types of the page's own files, its fonts and images, else
    "application/octet-stream". Any thread. */
juce::String getMimeType (const juce::String& fileName);
} // namespace vorn::web
