/*
 * Builds the full set of parameters that the processor hands to its value tree, with each one's
 * ID, shown name, range and default. Choice lists come from the model list, the kit table and the
 * shared name tables, so a choice value is a position in one of those lists. The drum thresholds
 * and lane notes are generated in loops from the drum vocabulary, and CachedParameters later finds
 * them by joining the same prefixes and suffixes.
 */
#include "processor/shell/OlvantoAudioProcessor.h"

#include "processor/models/DrumKit.h"
#include "processor/tokens/DrumVocabulary.h"
#include "processor/parameters/ModelChoiceParameter.h"
#include "processor/parameters/ParameterIds.h"
#include "processor/parameters/ParameterText.h"
#include "processor/scales/Scales.h"

namespace
{
/** The "drumkit" choices: the kit table's display names, in its order. */
juce::StringArray makeKitNames()
{
    juce::StringArray names;
    // No entry may be skipped here, or a choice index would stop matching its row in the table.
    // The table's length matters too, because hosts keep normalised values: 0.5 is index 2 of five
    // kits but index 3 of seven.
    for (const auto& kit : drumKitTable)
        names.add (kit.displayName);
    return names;
}

juce::ParameterID pid (const juce::String& id)
{
    // The second argument is JUCE's version hint, which helps order parameters in Audio Units. All
    // parameters of this layout share the hint 0, so it does not tell them apart.
    return juce::ParameterID (id, 0);
}

/** A float range from start to end snapped to steps of 0.01 counted from the start. */
juce::NormalisableRange<float> centiRange (float start, float end)
{
    // For a start of 0.1, the value 0.256 lies 15.6 steps up, is rounded to 16 steps and becomes
    // 0.26.
    return juce::NormalisableRange<float> (start, end, 0.01f);
}
} // namespace

// modelList has to be filled before this runs: a choice parameter keeps the names it was built
// with, so a model added to the list later gets no choice.
juce::AudioProcessorValueTreeState::ParameterLayout OlvantoAudioProcessor::createParameterLayout() const
{
    using Float = juce::AudioParameterFloat;
    using Int = juce::AudioParameterInt;
    using Choice = juce::AudioParameterChoice;
    using Bool = juce::AudioParameterBool;
    namespace ids = ParameterIds;

    const auto noteNames = makeNoteNames();

    juce::StringArray modelNames;
    for (const auto& info : modelList)
        modelNames.add (info.getDisplayName());
    // The placeholder keeps the default index 0 inside the list when there are no models. Code
    // that uses the model index must therefore still check modelList, since index 0 then names no
    // model.
    if (modelNames.isEmpty())
        modelNames.add ("No models");

    // These functions only convert between value and text. The parameter itself still runs from 0
    // to 1, so defaults are written as 0.9 and not 90.
    const auto percent = juce::AudioParameterFloatAttributes()
                             .withStringFromValueFunction (percentValueToText)
                             .withValueFromStringFunction (percentTextToValue);
    // Has no step, unlike centiRange, so values between hundredths are kept.
    const juce::NormalisableRange<float> unitRange (0.0f, 1.0f);

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The model uses its own class because its list may hold a single name; the other choices use
    // the framework's. Minimum and maximum are separate parameters that nothing here keeps in
    // order, so a Duration Min of 12 with a Duration Max of 4 is a possible state. The note range
    // defaults 48 and 72 are positions in noteNames.
    layout.add (std::make_unique<ModelChoiceParameter> (pid (ids::model), "Model", modelNames, 0),
                std::make_unique<Int> (pid (ids::velocitylo), "Velocity Low", 0, 127, 64),
                std::make_unique<Int> (pid (ids::velocitymid), "Velocity Mid", 0, 127, 100),
                std::make_unique<Int> (pid (ids::velocityhi), "Velocity High", 0, 127, 127),
                std::make_unique<Float> (pid (ids::continuity), "Continuity", unitRange, 0.9f, percent),
                std::make_unique<Int> (pid (ids::minduration), "Duration Min", 1, 16, 1),
                std::make_unique<Int> (pid (ids::maxduration), "Duration Max", 1, 16, 16),
                std::make_unique<Float> (pid (ids::temperature), "Chaos", centiRange (0.1f, 2.0f), 1.0f),
                std::make_unique<Float> (pid (ids::topp), "Focus", centiRange (0.1f, 1.0f), 1.0f),
                std::make_unique<Float> (pid (ids::variation), "Variation", unitRange, 0.3f, percent),
                std::make_unique<Bool> (pid (ids::barboundary), "Bar Boundary", true),
                std::make_unique<Bool> (pid (ids::keepbars), "Keep Bars", false),
                std::make_unique<Choice> (pid (ids::drumkit), "Kit", makeKitNames(), 0),
                std::make_unique<Float> (pid (ids::lock), "Lock", centiRange (-1.0f, 1.0f), 0.0f),
                std::make_unique<Float> (pid (ids::repeat), "Repeat", centiRange (-1.0f, 1.0f), 0.0f),
                std::make_unique<Choice> (pid (ids::minnote), "Note Range Min", noteNames, 48),
                std::make_unique<Choice> (pid (ids::maxnote), "Note Range Max", noteNames, 72),
                std::make_unique<Float> (pid (ids::density), "Density", unitRange, 1.0f, percent));

    for (int i = 0; i < numDrumClasses; ++i)
        layout.add (std::make_unique<Int> (pid (juce::String (ids::minvelPrefix) + drumClassIds[(size_t) i]),
                                           juce::String (drumClassNames[(size_t) i]) + " Threshold", 0, 127, 0));

    // Suffix, shown name and default note are all taken at the same index, so the three tables
    // must keep the same lane order.
    for (int i = 0; i < numDrumLanes; ++i)
        layout.add (std::make_unique<Int> (pid (juce::String (ids::notePrefix) + drumLaneIds[(size_t) i]),
                                           juce::String (drumLaneNames[(size_t) i]) + " Note", 0, 127,
                                           defaultDrumNotes[(size_t) i]));

    // A continuous control change spreads 0 to 127 over these ranges and the parameter rounds the
    // result: for Voices, 64 gives 1 + 9 * 64 / 127 = 5.54, so 6. The default 2 of Export Bars is
    // the third entry of its list, while Learn Channel counts from 1 and holds the channel number
    // itself.
    layout.add (std::make_unique<Int> (pid (ids::maxpoly), "Voices", 1, 10, 1),
                std::make_unique<Int> (pid (ids::inversion), "Inversion", 0, 3, 0),
                std::make_unique<Bool> (pid (ids::chordhold), "Hold", true),
                std::make_unique<Bool> (pid (ids::norest), "No Rest", false),
                std::make_unique<Bool> (pid (ids::fourfloor), "Force 4/4", false),
                std::make_unique<Bool> (pid (ids::fourstyle), "4/4 Style", false),
                std::make_unique<Bool> (pid (ids::acidstyle), "Acid", false),
                std::make_unique<Int> (pid (ids::playeverybar), "Every Bar", 1, 8, 1),
                std::make_unique<Int> (pid (ids::shiftbar), "Bar Offset", 0, 8, 0),
                std::make_unique<Choice> (pid (ids::exportbars), "Export Bars", exportBarsChoices, 2),
                std::make_unique<Choice> (pid (ids::scalemode), "Scale Mode", scaleModeChoices, 0),
                std::make_unique<Int> (pid (ids::learnchannel), "Learn Channel", 1, 16, 16),
                std::make_unique<Choice> (pid (ids::learnmode), "Learn Mode", learnModeChoices, 0),
                std::make_unique<Choice> (pid (ids::scaleroot), "Scale Root", pitchClassNames, 0));

    layout.add (std::make_unique<Choice> (pid (ids::scale), "Scale", makeScaleNames(), 0));
    return layout;
}
