/*
 * Writes the starting settings for a model's output voice into the plug-in's parameters. Pitched
 * voices take theirs from a constant table, drums from the lane notes and fixed velocities, and
 * two settings are common to all voices. Each write passes through one helper that snaps,
 * normalises and notifies the host.
 */
#include "processor/OlvantoAudioProcessor.h"

#include "processor/DrumVocabulary.h"
#include "processor/ParameterIds.h"

namespace
{
/** Settings a pitched voice starts from, in the order they are written. */
struct PitchedDefaults
{
    // The tables below fill these fields by position, so reordering them changes what each number
    // means.
    int minNote, maxNote, voices, minDuration, maxDuration, velocityLow, velocityMid, velocityHigh;
};

// Note names here count note 60 as C3, so 28 (2 * 12 + 4) is E0.
constexpr PitchedDefaults bassDefaults { 28, 52, 1, 1, 8, 80, 100, 120 };   // E0..E2
constexpr PitchedDefaults melodyDefaults { 60, 84, 1, 1, 8, 70, 95, 115 };  // C3..C5
constexpr PitchedDefaults fxDefaults { 48, 84, 3, 2, 16, 60, 85, 105 };     // C2..C5
} // namespace

void OlvantoAudioProcessor::setParameterPlainValue (const juce::String& parameterId, float plainValue)
{
    auto* parameter = parameters.getParameter (parameterId);
    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    // Snapping comes first, as it works on plain values: in a linear 0 to 127 range with step 1,
    // 100.4 becomes 100 and is sent as about 0.787.
    parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (plainValue)));
}

void OlvantoAudioProcessor::applyModelDefaults (const ModelInfo& entry)
{
    namespace ids = ParameterIds;

    const PitchedDefaults* pitched = nullptr;
    switch (entry.outputVoice)
    {
        case bassVoice: pitched = &bassDefaults; break;
        case melodyVoice: pitched = &melodyDefaults; break;
        case fxVoice: pitched = &fxDefaults; break;
        default: break;
    }

    // Stays null for drums and for any voice not listed above; a voice that is neither gets only
    // the two common settings at the end.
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
        // Lane IDs and default notes are paired by index, so both tables must keep the same order.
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
