// The fuzz targets exercise the engine alone: the processor they link has no editor.
#include "processor/shell/OlvantoAudioProcessor.h"

juce::AudioProcessorEditor* OlvantoAudioProcessor::createEditor()
{
    return nullptr;
}

bool OlvantoAudioProcessor::hasEditor() const
{
    return false;
}
