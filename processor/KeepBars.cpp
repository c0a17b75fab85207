// The keep-bars memory: bars already played, kept to be played again.
#include "processor/OlvantoAudioProcessor.h"

void OlvantoAudioProcessor::resetBarMemory()
{
    // The body comes with the keep-bars memory.
}

void OlvantoAudioProcessor::storeFinishedBar()
{
    // The body comes with the keep-bars memory.
}
