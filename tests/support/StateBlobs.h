#pragma once

#include "processor/state/StateBlobLayout.h"

#include <juce_core/juce_core.h>

namespace olvanto::test
{
/** A state blob in the saved layout around any text, valid XML or not: the magic, the text's length, the text,
    a NUL. */
inline juce::MemoryBlock blobOfText (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) StateBlobLayout::magicNumber);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}
} // namespace olvanto::test
