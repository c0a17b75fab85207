#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

/*  How much of a theme folder's files is read. Anyone can put a file there, and the page's first frame waits for
    the current theme's annotations on the message thread, so both readings are bounded.
*/
namespace vorn::web
{
/** Bytes read from the start of a stylesheet for its annotations, which sit in its first comment: a real
    theme's opening comment is a few hundred bytes. */
inline constexpr std::size_t maxThemeAnnotationBytes = 64 * 1024;

/** Largest theme file served to the page (stylesheet, font or image): real ones are at most a few megabytes. A
    larger file is refused unread; one at the bound is copied three times on its way to the page. */
inline constexpr std::size_t maxServedThemeFileBytes = 32 * 1024 * 1024;

/** The start of a stylesheet, at most maxThemeAnnotationBytes, as text for its annotations: a UTF-8 byte-order
    mark skipped and a character cut at the bound dropped. Empty text when the file is not a regular file, cannot
    be read or is not well-formed UTF-8 without NUL. Message thread. */
juce::String readStylesheetHead (const juce::File& stylesheet);

/** The bytes of a theme file to serve, or nothing when it is not a regular file, cannot be read or is larger than
    maxServedThemeFileBytes. Message thread. */
std::optional<juce::MemoryBlock> readServedThemeFile (const juce::File& file);
} // namespace vorn::web
