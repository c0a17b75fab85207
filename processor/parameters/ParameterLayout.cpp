/*
 * Turns the parameter table into the parameter objects that the host sees. createParameterLayout
 * passes the model list to makeParameters, which gathers the choice names, makes one object per
 * table entry through makeParameter and returns them in table order. Ownership then moves into the
 * layout. Choice parameters hold positions in their name lists, so the order of those lists
 * matters as much as their text.
 */
#include "processor/parameters/ParameterLayout.h"

#include "processor/shell/OlvantoAudioProcessor.h"

#include "processor/models/DrumKit.h"
#include "processor/tokens/DrumVocabulary.h"
#include "processor/parameters/ModelChoiceParameter.h"
#include "processor/parameters/ParameterTable.h"
#include "processor/parameters/ParameterText.h"
#include "processor/scales/Scales.h"

namespace
{
/** The "drumkit" choices: the kit table's display names, in its order. */
juce::StringArray makeKitNames()
{
    // Choice k is drumKitTable[k], the same index under which loadDrumKits fills drumKits.
    juce::StringArray names;
    for (const auto& kit : drumKitTable)
        names.add (kit.displayName);
    return names;
}

/** The host parameter of a table entry; choices are the names of a choice entry and unused otherwise. */
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterSpec& spec, const juce::StringArray& choices)
{
    const juce::ParameterID id (spec.id, 0);
    switch (spec.kind)
    {
        case ParameterKind::floating:
        {
            auto attributes = juce::AudioParameterFloatAttributes();
            // The with functions return a changed copy, so the result has to be assigned back.
            // Both directions are set together so that text typed in is read in the form in which
            // it is shown.
            if (spec.text == ParameterValueText::percent)
                attributes = attributes.withStringFromValueFunction (percentValueToText)
                                 .withValueFromStringFunction (percentTextToValue);
            // A step counts from the start of the range, so the steps land on the range's own values.
            const juce::NormalisableRange<float> range (spec.min, spec.max, spec.step);
            return std::make_unique<juce::AudioParameterFloat> (id, spec.name, range, spec.defaultValue, attributes);
        }
        case ParameterKind::integer:
            // The casts drop any fraction, so the table's limits and default for an integer entry
            // should be whole numbers.
            return std::make_unique<juce::AudioParameterInt> (id, spec.name, (int) spec.min, (int) spec.max,
                                                              (int) spec.defaultValue);
        case ParameterKind::toggle:
            // The default is stored as a number and counts as on from 0.5, the same threshold as
            // boolValue.
            return std::make_unique<juce::AudioParameterBool> (id, spec.name, spec.defaultValue >= 0.5f);
        case ParameterKind::choice:
            // The default is an index into choices, so it must be below their number.
            return std::make_unique<juce::AudioParameterChoice> (id, spec.name, choices, (int) spec.defaultValue);
        // A kind of its own because this list may hold just one name, which a plain choice
        // parameter cannot normalise.
        case ParameterKind::modelChoice:
            return std::make_unique<ModelChoiceParameter> (id, spec.name, choices, (int) spec.defaultValue);
    }
    jassertfalse;
    return {};
}
} // namespace

std::vector<std::unique_ptr<juce::RangedAudioParameter>> makeParameters (const std::vector<ModelInfo>& catalog)
{
    juce::StringArray modelNames;
    // Keeps the catalog's order: selectModel uses the chosen index directly on modelList.
    for (const auto& info : catalog)
        modelNames.add (info.getDisplayName());
    // An empty catalog still yields one choice. Its index 0 selects nothing, because selectModel
    // returns when the index is not below the list's size, here 0.
    if (modelNames.isEmpty())
        modelNames.add ("No models");

    // These lists must outlive choicesOf, which hands out references to them.
    const auto noteNames = makeNoteNames();
    const auto kitNames = makeKitNames();
    const auto scaleNames = makeScaleNames();
    auto choicesOf = [&] (ParameterChoices choices) -> const juce::StringArray&
    {
        switch (choices)
        {
            case ParameterChoices::models: return modelNames;
            case ParameterChoices::drumKits: return kitNames;
            case ParameterChoices::noteNames: return noteNames;
            case ParameterChoices::exportBars: return exportBarsChoices;
            case ParameterChoices::scaleModes: return scaleModeChoices;
            case ParameterChoices::learnModes: return learnModeChoices;
            case ParameterChoices::pitchClasses: return pitchClassNames;
            case ParameterChoices::scales: return scaleNames;
            case ParameterChoices::none: break;
        }
        jassertfalse;
        return noteNames;
    };

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> made;
    made.reserve (std::size (ParameterTable::all));
    // An entry missing from this array gets no parameter, and CachedParameters::lookUp then finds
    // null for it.
    for (const auto* spec : ParameterTable::all)
        made.push_back (makeParameter (*spec, choicesOf (spec->choices)));
    return made;
}

// modelList must be filled before this runs, since the model names are taken from it here.
juce::AudioProcessorValueTreeState::ParameterLayout OlvantoAudioProcessor::createParameterLayout() const
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (auto& parameter : makeParameters (modelList))
        layout.add (std::move (parameter));
    return layout;
}
