#pragma once

#include <cstddef>

namespace vorn
{
/** The bytes are well-formed UTF-8 without NUL: no overlong forms, surrogates, code points past U+10FFFF or cut
    sequences. The framework's own check lets overlong forms through, and its strings then miscount their bytes
    when they are copied, writing past the copy. Any thread. */
bool isWellFormedUtf8 (const char* text, std::size_t size) noexcept;
} // namespace vorn
