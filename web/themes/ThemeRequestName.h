#pragma once

#include <juce_core/juce_core.h>

namespace vorn::web
{
/** The file name a request below "themes/" carries: every "%" with two hexadecimal digits becomes that byte, and
    "+" stays a plus sign. Empty when the bytes are not well-formed UTF-8 or hold a NUL. Any thread. */
juce::String decodeThemeRequestName (const juce::String& requestName);
} // namespace vorn::web
