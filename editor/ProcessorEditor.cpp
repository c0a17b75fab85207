// The processor's editor is defined here, beside the editor, so that the engine builds without the page
// side (the fuzz targets link the processor with an editor-less stand-in of these two).
#include "editor/OlvantoAudioProcessorEditor.h"
#include "processor/shell/OlvantoAudioProcessor.h"

juce::AudioProcessorEditor* OlvantoAudioProcessor::createEditor()
{
    return new OlvantoAudioProcessorEditor (*this);
}

bool OlvantoAudioProcessor::hasEditor() const
{
    return true;
}
