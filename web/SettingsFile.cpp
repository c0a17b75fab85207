#include "web/SettingsFile.h"

#include <algorithm>

namespace vorn::web
{
namespace
{
constexpr int writeBufferBytes = 16384;

bool holdsNul (const char* text, std::size_t size) noexcept
{
    return std::find (text, text + size, '\0') != text + size;
}
} // namespace

int getJsonNestingDepth (const char* text, std::size_t size) noexcept
{
    int depth = 0;
    int deepest = 0;
    char quote = 0; // the quote that opened the string constant we are in, or 0 outside strings

    for (std::size_t i = 0; i < size; ++i)
    {
        const char c = text[i];

        if (quote != 0)
        {
            if (c == '\\')
                ++i; // the escaped character never ends the string
            else if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (c == '{' || c == '[')
        {
            deepest = std::max (deepest, ++depth);
        }
        else if ((c == '}' || c == ']') && depth > 0)
        {
            --depth;
        }
    }
    return deepest;
}

juce::var parseSettingsObject (const void* data, std::size_t size)
{
    auto* text = static_cast<const char*> (data);
    if (text == nullptr || size > maxSettingsFileBytes)
        return {};

    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text))
    {
        text += 3;
        size -= 3;
    }

    if (holdsNul (text, size) || ! juce::CharPointer_UTF8::isValidString (text, (int) size) ||
        getJsonNestingDepth (text, size) > maxSettingsNestingDepth)
        return {};

    juce::var parsed;
    if (juce::JSON::parse (juce::String::fromUTF8 (text, (int) size), parsed).failed() ||
        parsed.getDynamicObject() == nullptr)
        return {};
    return parsed;
}

juce::var readSettingsObject (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    juce::FileInputStream in (file);
    if (! in.openedOk() || in.getTotalLength() > (juce::int64) maxSettingsFileBytes)
        return {};

    // One byte more than the bound, so a file that grew after the length was taken is still refused.
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, (::ssize_t) maxSettingsFileBytes + 1);
    if (in.getStatus().failed())
        return {};
    return parseSettingsObject (bytes.getData(), bytes.getSize());
}

bool replaceSettingsFile (const juce::File& file, const juce::String& text)
{
    // The framework's replaceWithText does the same but swaps the temporary file in even when writing it failed
    // (a full disk), which would replace a good file by a truncated one and answer true.
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temporary.getFile(), writeBufferBytes);
        if (! out.openedOk() || ! out.writeText (text, false, false, "\r\n"))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace vorn::web
