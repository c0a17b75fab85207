#pragma once

#include "processor/shell/OlvantoAudioProcessor.h"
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

/** The processor's state as a host saves it. Message thread. */
inline juce::MemoryBlock saveState (OlvantoAudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

/** Restores a saved state as a host does, on the thread the host restores on. */
inline void restoreState (OlvantoAudioProcessor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
}

/** The file name of the processor's current model, empty when it has none. */
inline juce::String currentModelFileName (const OlvantoAudioProcessor& processor)
{
    return processor.currentModel == nullptr ? juce::String()
                                             : juce::File (processor.currentModel->info.file).getFileName();
}
} // namespace olvanto::test
