/*
 * Checks a byte sequence in one forward pass, one character per turn. The lead byte fixes how many
 * continuation bytes follow and which range the first may have; the first breach answers false,
 * and empty input passes.
 */
#include "platform/text/WellFormedUtf8.h"

namespace vorn
{
bool isWellFormedUtf8 (const char* text, std::size_t size) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);
    const auto isContinuation = [] (unsigned char b) { return (b & 0xc0) == 0x80; };

    for (std::size_t i = 0; i < size;)
    {
        const auto lead = bytes[i];
        std::size_t extra = 0;
        unsigned char low = 0x80, high = 0xbf; // the allowed range of the first continuation byte

        if (lead == 0)
            return false;
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        // 0xc0 and 0xc1 are left out because they could only begin two-byte forms of ASCII.
        if (lead >= 0xc2 && lead <= 0xdf)
            extra = 1;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            extra = 2;
            if (lead == 0xe0)
                low = 0xa0; // shorter forms are overlong
            else if (lead == 0xed)
                high = 0x9f; // U+D800..U+DFFF are surrogates
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            extra = 3;
            if (lead == 0xf0)
                low = 0x90;
            else if (lead == 0xf4)
                high = 0x8f; // beyond U+10FFFF
        }
        else
            return false;

        // The length test must come first, as it keeps the reads inside the text: with e2 82 at
        // the end, size - i is 2 and extra is 2, so the character is cut.
        if (size - i <= extra || bytes[i + 1] < low || bytes[i + 1] > high)
            return false;
        for (std::size_t k = 2; k <= extra; ++k)
            if (! isContinuation (bytes[i + k]))
                return false;
        i += extra + 1;
    }
    return true;
}
} // namespace vorn
