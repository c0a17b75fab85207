// Melodic notes, chords and held voices.
#include "processor/OlvantoAudioProcessor.h"

void OlvantoAudioProcessor::retireEndedHeldVoices (std::int64_t /*step*/, bool /*all*/)
{
    // The body comes with melodic emission and held voices.
}
