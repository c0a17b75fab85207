#pragma once

#include <juce_core/juce_core.h>

namespace vorn::web
{
/** The answer of a native function that succeeds or fails: an object with "success" and, only when it
    failed, "error" set to errorText (ignored on success). Callers may add keys of their own to it.
    Message thread. */
juce::var makeResult (bool success, const juce::String& errorText = {});
} // namespace vorn::web
