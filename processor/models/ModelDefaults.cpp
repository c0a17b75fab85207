/*
 * Writes the starting parameter values for a model entry, chosen by its output voice: the pitched
 * voices take a table row, drums take the drum note list. modelListenerCallback runs this after
 * selectModel, unless a restored state brought its own settings.
 */
#include "processor/shell/OlvantoAudioProcessor.h"

#include "processor/tokens/DrumVocabulary.h"
#include "processor/parameters/ParameterIds.h"
#include "processor/models/PitchedDefaults.h"

void OlvantoAudioProcessor::applyModelDefaults (const ModelInfo& entry)
{
    namespace ids = ParameterIds;

    const auto* pitched = pitchedDefaultsFor (entry.outputVoice);

    // A kind that is neither pitched nor drums matches no branch and gets only the density and
    // norest resets at the end.
    if (pitched != nullptr)
    {
        setParameterPlainValue (ids::minnote, (float) pitched->minNote);
        setParameterPlainValue (ids::maxnote, (float) pitched->maxNote);
        setParameterPlainValue (ids::maxpoly, (float) pitched->voices);
        setParameterPlainValue (ids::minduration, (float) pitched->minDuration);
        setParameterPlainValue (ids::maxduration, (float) pitched->maxDuration);
        setParameterPlainValue (ids::velocitylo, (float) pitched->velocityLow);
        setParameterPlainValue (ids::velocitymid, (float) pitched->velocityMid);
        setParameterPlainValue (ids::velocityhi, (float) pitched->velocityHigh);
    }
    else if (entry.outputVoice == drumsVoice)
    {
        // Lane names and default notes are paired by index, so both lists must keep the same
        // order.
        for (size_t lane = 0; lane < drumLaneIds.size(); ++lane)
            setParameterPlainValue (juce::String (ids::notePrefix) + drumLaneIds[lane], (float) defaultDrumNotes[lane]);
        setParameterPlainValue (ids::fourfloor, entry.fourOnTheFloor ? 1.0f : 0.0f);
        setParameterPlainValue (ids::velocitylo, 80.0f);
        setParameterPlainValue (ids::velocitymid, 105.0f);
        setParameterPlainValue (ids::velocityhi, 127.0f);
    }

    setParameterPlainValue (ids::density, 1.0f);
    setParameterPlainValue (ids::norest, 0.0f);
}
