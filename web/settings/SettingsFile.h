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

/** What the bytes of a settings file hold, as reading found them. */
struct SettingsContent
{
    enum class Kind
    {
        absent,      ///< no file, or not a regular file: nothing to keep
        object,      ///< a settings object
        notAnObject, ///< JSON the parser read whose top value is not an object, or text it found not to be JSON
        refused      ///< not handed to the parser (over a bound, not UTF-8, a NUL) or unreadable: may hold keys
    };

    Kind kind = Kind::absent;
    juce::var object; ///< the object when kind is object, else void
};

/** The content of the bytes of a settings file: refused when they are longer than maxSettingsFileBytes, nested
    deeper than maxSettingsNestingDepth, hold a NUL or bytes that are not well-formed UTF-8, or hold a number whose
    integer or exponent digits the parser would add up past its integers; else what the parser makes of them. A
    leading UTF-8 byte-order mark is skipped. Any thread. */
SettingsContent parseSettingsContent (const void* data, std::size_t size);

/** The object of parseSettingsContent, or a void var for any other outcome. Any thread. */
juce::var parseSettingsObject (const void* data, std::size_t size);

/** parseSettingsContent of the file's bytes: absent when the file is missing or not a regular file (a folder, a
    named pipe, a device), refused when it cannot be read or is larger than the bound (then not read at all).
    Any thread. */
SettingsContent readSettingsContent (const juce::File& file);

/** The object of readSettingsContent, or a void var for any other outcome. Any thread. */
juce::var readSettingsObject (const juce::File& file);

/** Replaces the file with the text, as UTF-8 without byte-order mark and with CR LF line ends, written first into
    a hidden temporary file in the same folder that is then renamed over it, so a reader sees either the old or
    the new file whole. True only when every byte was written and the new file is in place; on failure the old
    file stays as it was. Any thread. */
bool replaceSettingsFile (const juce::File& file, const juce::String& text);
} // namespace vorn::web
