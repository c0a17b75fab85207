#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

/*  The bytes of one settings file. Settings files are outside input: any program or person can write them, so
    what is read is bounded before the framework's JSON parser sees it. That parser recurses once per nesting
    level and adds each key to its object by a linear search, so an unbounded file could exhaust the stack or
    keep the message thread busy for seconds.
*/
namespace vorn::web
{
/** Largest settings file read or written, in bytes. The files hold a handful of short keys; at this size a file of
    nothing but distinct keys (the parser's slowest case, quadratic in their count) still parses in about 15 ms
    (bench/SettingsBench.cpp), where a megabyte would take seconds. */
inline constexpr std::size_t maxSettingsFileBytes = 64 * 1024;

/** Deepest nesting of arrays and objects read or written (the top object counts as one level). */
inline constexpr int maxSettingsNestingDepth = 64;

/** The deepest nesting of arrays and objects in JSON text, counting brackets outside string constants as the
    framework's parser delimits them (double or single quotes, backslash escapes). An upper bound on the
    parser's recursion for the same text. Any thread. */
int getJsonNestingDepth (const char* text, std::size_t size) noexcept;

/** The JSON object (never an array) held by the bytes of a settings file, or a void var when they are longer than
    maxSettingsFileBytes, nested deeper than maxSettingsNestingDepth, hold a NUL or bytes that are not well-formed
    UTF-8, hold an integer whose digits the parser would add up past 64 bits, are not JSON or hold a top value that
    is not an object. A leading UTF-8 byte-order mark is skipped. Any thread. */
juce::var parseSettingsObject (const void* data, std::size_t size);

/** parseSettingsObject of the file's content; a void var when the file is missing, not a regular file (a folder,
    a named pipe, a device), unreadable or larger than the bound (which is then not read at all). Any thread. */
juce::var readSettingsObject (const juce::File& file);

/** Replaces the file with the text, as UTF-8 without byte-order mark and with CR LF line ends, written first into
    a hidden temporary file in the same folder that is then renamed over it, so a reader sees either the old or
    the new file whole. True only when every byte was written and the new file is in place; on failure the old
    file stays as it was. Any thread. */
bool replaceSettingsFile (const juce::File& file, const juce::String& text);
} // namespace vorn::web
