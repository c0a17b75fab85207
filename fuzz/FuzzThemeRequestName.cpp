// Decodes arbitrary request names as the page's requests below "themes/" carry them: the answer is empty or
// well-formed text without NUL, a name without escapes comes back as it was, and a decoded name escaped for an
// address as the page is given it decodes back to itself.
#include "web/themes/ThemeAddresses.h"
#include "web/themes/ThemeRequestName.h"
#include "platform/text/WellFormedUtf8.h"

#include <cstddef>
#include <cstdint>

namespace
{
void require (bool condition)
{
    if (! condition)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 16)
        return 0;
    // As a request path reaches the provider: text built from the bytes when they are well-formed.
    const auto* bytes = reinterpret_cast<const char*> (data);
    if (! vorn::isWellFormedUtf8 (bytes, size))
        return 0;
    const auto request = juce::String::fromUTF8 (bytes, (int) size);

    const auto name = vorn::web::decodeThemeRequestName (request);
    require (vorn::isWellFormedUtf8 (name.toRawUTF8(), name.getNumBytesAsUTF8()));
    if (! request.containsChar ('%'))
        require (name == request);
    if (name.isNotEmpty())
        require (vorn::web::decodeThemeRequestName (vorn::web::escapeThemeFileName (name)) == name);
    return 0;
}
