#pragma once

#include <juce_core/juce_core.h>

namespace vorn::web
{
/** The value of the annotation key in a stylesheet's comments: the rest of the line after the first tag "@key"
    (case-sensitive, followed by white space) that stands at the start of a comment line, after nothing but
    white space and one run of asterisks, and whose value is not empty; trimmed of white space. Empty text when
    there is none. Linear in the text's length whatever it holds. Any thread. */
juce::String readCssAnnotation (const juce::String& css, const juce::String& key);
} // namespace vorn::web
