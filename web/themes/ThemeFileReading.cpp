#include "web/themes/ThemeFileReading.h"

#include "platform/text/WellFormedUtf8.h"
#include "platform/files/RegularFile.h"

namespace vorn::web
{
namespace
{
/** The length of text without a UTF-8 sequence that the end cuts short. */
std::size_t withoutCutSequence (const unsigned char* text, std::size_t size) noexcept
{
    // A sequence is at most four bytes: look back over at most three continuation bytes for its lead.
    for (std::size_t back = 1; back <= 4 && back <= size; ++back)
    {
        const auto byte = text[size - back];
        if ((byte & 0xc0) == 0x80)
            continue; // a continuation byte
        const std::size_t length = byte < 0x80 ? 1 : (byte & 0xe0) == 0xc0 ? 2 : (byte & 0xf0) == 0xe0 ? 3 : 4;
        return length > back ? size - back : size;
    }
    return size;
}
} // namespace

juce::String readStylesheetHead (const juce::File& stylesheet)
{
    const auto content = readRegularFileHead (stylesheet, maxThemeAnnotationBytes);
    if (! content.wasRead())
        return {};

    auto* text = static_cast<const unsigned char*> (content.bytes.getData());
    auto size = content.bytes.getSize();
    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text))
    {
        text += 3;
        size -= 3;
    }
    if (content.bytes.getSize() == maxThemeAnnotationBytes)
        size = withoutCutSequence (text, size);

    // The framework's strings miscount the bytes of malformed text when copying it.
    const auto* chars = reinterpret_cast<const char*> (text);
    if (size == 0 || ! isWellFormedUtf8 (chars, size))
        return {};
    return juce::String::fromUTF8 (chars, (int) size);
}

std::optional<juce::MemoryBlock> readServedThemeFile (const juce::File& file)
{
    auto content = readRegularFile (file, maxServedThemeFileBytes);
    if (! content.wasRead())
        return std::nullopt;
    return std::move (content.bytes);
}
} // namespace vorn::web
