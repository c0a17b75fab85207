#pragma once

#include <juce_core/juce_core.h>

/** Case mapping of file-name text that is the same in every host process. The framework's own mapping goes
    through the C library's current locale, which the host sets: a tag's letters, or the I of a name under a
    Turkish locale, would then map differently from one host to the next. These use the C library's Unicode
    rules ("C.UTF-8") whatever the host's locale is, or ASCII letters only where that is not available.
    Any thread. */
juce::String localeIndependentLowerCase (const juce::String& text);

/** The upper-case counterpart of localeIndependentLowerCase. Any thread. */
juce::String localeIndependentUpperCase (const juce::String& text);

/** Whether a and b are equal after localeIndependentLowerCase. Any thread. */
bool equalsIgnoringCaseInAnyLocale (const juce::String& a, const juce::String& b);
