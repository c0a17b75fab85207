/*
 * Checks the parameters a processor exposes against hand-written tables of their order, names,
 * texts, ranges and choices. Most tests share a fixture that builds a new processor for each test,
 * so a value set in one never reaches the next, and read parameters back through the framework's
 * normalised 0 to 1 interface. The percent conversions are tested alone as plain functions. The
 * last test makes the layout without a processor and compares both sides, first parameter by
 * parameter, then pointer by pointer in their caches.
 */
#include "processor/shell/OlvantoAudioProcessor.h"
#include "processor/parameters/ParameterText.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

namespace
{
// The index has no field: an entry's place in expectedLayout is the host index it is compared at,
// so a new parameter goes in at its exact place.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    // Comparing text covers the default value and its formatting at once. For minnote, C2 is index
    // 48, twelve below the C3 at 60.
    const char* defaultText;
};

// The host's view of the layout: index, ID, name and the default's text.
const ExpectedParameter expectedLayout[] = {
    { "model", "Model", "No models" },
    { "velocitylo", "Velocity Low", "64" },
    { "velocitymid", "Velocity Mid", "100" },
    { "velocityhi", "Velocity High", "127" },
    { "continuity", "Continuity", "90%" },
    { "minduration", "Duration Min", "1" },
    { "maxduration", "Duration Max", "16" },
    { "temperature", "Chaos", "1.00" },
    { "topp", "Focus", "1.00" },
    { "variation", "Variation", "30%" },
    { "barboundary", "Bar Boundary", "On" },
    { "keepbars", "Keep Bars", "Off" },
    { "drumkit", "Kit", "General" },
    { "lock", "Lock", "0.00" },
    { "repeat", "Repeat", "0.00" },
    { "minnote", "Note Range Min", "C2" },
    { "maxnote", "Note Range Max", "C4" },
    { "density", "Density", "100%" },
    { "minvelbd", "BD Threshold", "0" },
    { "minvelsd", "SD Threshold", "0" },
    { "minvelch", "CH Threshold", "0" },
    { "minveloh", "OH Threshold", "0" },
    { "minvelpc1", "PC1 Threshold", "0" },
    { "minvelpc2", "PC2 Threshold", "0" },
    { "notebd", "BD Note", "36" },
    { "notesd", "SD Note", "38" },
    { "notech", "CH Note", "42" },
    { "noteoh", "OH Note", "46" },
    { "notelt", "LT Note", "43" },
    { "notemt", "MT Note", "47" },
    { "noteht", "HT Note", "50" },
    { "noters", "RS Note", "37" },
    { "notecp", "CP Note", "39" },
    { "notecb", "CB Note", "56" },
    { "notecy", "CY Note", "49" },
    { "maxpoly", "Voices", "1" },
    { "inversion", "Inversion", "0" },
    { "chordhold", "Hold", "On" },
    { "norest", "No Rest", "Off" },
    { "fourfloor", "Force 4/4", "Off" },
    { "fourstyle", "4/4 Style", "Off" },
    { "acidstyle", "Acid", "Off" },
    { "playeverybar", "Every Bar", "1" },
    { "shiftbar", "Bar Offset", "0" },
    { "exportbars", "Export Bars", "4" },
    { "scalemode", "Scale Mode", "Select" },
    { "learnchannel", "Learn Channel", "16" },
    { "learnmode", "Learn Mode", "Auto" },
    { "scaleroot", "Scale Root", "C" },
    { "scale", "Scale", "Chromatic" },
};

class ParameterLayoutTest : public ::testing::Test
{
protected:
    OlvantoAudioProcessor processor;

    // Uses EXPECT_NE because the ASSERT macros return void and can't stand in a function that
    // returns a reference. Pass only IDs that the layout has.
    juce::RangedAudioParameter& param (const char* id)
    {
        auto* p = processor.parameters.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }
};
} // namespace

TEST_F (ParameterLayoutTest, FiftyParametersInHostOrderWithNamesAndDefaultTexts)
{
    const auto& params = processor.getParameters();
    ASSERT_EQ (params.size(), 50);
    ASSERT_EQ (std::size (expectedLayout), 50u);

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& expected = expectedLayout[i];
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), expected.id) << "index " << i;
        EXPECT_EQ (p->getName (100), expected.name) << expected.id;
        // getDefaultValue is normalised, which is the form getText takes. The 100 is a length
        // limit well above the longest expected text, so nothing is cut.
        EXPECT_EQ (p->getText (p->getDefaultValue(), 100), expected.defaultText) << expected.id;
        EXPECT_EQ (p->getVersionHint(), 0) << expected.id;
        EXPECT_TRUE (p->isAutomatable()) << expected.id;
    }
}

TEST_F (ParameterLayoutTest, RangesAndChoiceCountsMatchTheLayout)
{
    struct Range
    {
        const char* id;
        float start, end, interval;
        int numChoices; // 0 for non-choice parameters
    };
    // A choice of n entries spans 0 to n - 1 in steps of 1: scale has 39 entries and ends at 38,
    // and model's single entry gives 0 to 0. An interval of 0, as for continuity, means no
    // snapping.
    const Range ranges[] = {
        { "model", 0, 0, 1, 1 },
        { "velocitylo", 0, 127, 1, 0 },
        { "continuity", 0, 1, 0, 0 },
        { "minduration", 1, 16, 1, 0 },
        { "temperature", 0.1f, 2, 0.01f, 0 },
        { "topp", 0.1f, 1, 0.01f, 0 },
        { "lock", -1, 1, 0.01f, 0 },
        { "repeat", -1, 1, 0.01f, 0 },
        { "drumkit", 0, 2, 1, 3 },
        { "minnote", 0, 127, 1, 128 },
        { "maxpoly", 1, 10, 1, 0 },
        { "inversion", 0, 3, 1, 0 },
        { "playeverybar", 1, 8, 1, 0 },
        { "shiftbar", 0, 8, 1, 0 },
        { "exportbars", 0, 4, 1, 5 },
        { "scalemode", 0, 3, 1, 4 },
        { "learnchannel", 1, 16, 1, 0 },
        { "learnmode", 0, 1, 1, 2 },
        { "scaleroot", 0, 11, 1, 12 },
        { "scale", 0, 38, 1, 39 },
    };

    for (const auto& r : ranges)
    {
        const auto& range = param (r.id).getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, r.start) << r.id;
        EXPECT_FLOAT_EQ (range.end, r.end) << r.id;
        EXPECT_FLOAT_EQ (range.interval, r.interval) << r.id;
        EXPECT_FLOAT_EQ (range.skew, 1.0f) << r.id;
        // Both branches test numChoices, so a parameter that turned from a choice into a number,
        // or the reverse, fails whichever way the cast goes.
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&param (r.id)))
            EXPECT_EQ (choice->choices.size(), r.numChoices) << r.id;
        else
            EXPECT_EQ (r.numChoices, 0) << r.id << " should be a choice";
    }
}

TEST_F (ParameterLayoutTest, ChoiceListsHoldTheNamedEntries)
{
    // Casting to a reference throws std::bad_cast when the parameter is no choice, which
    // GoogleTest reports as a failure. The list is returned as a copy.
    auto choices = [this] (const char* id) { return dynamic_cast<juce::AudioParameterChoice&> (param (id)).choices; };

    // The octave is index / 12 - 2 and the pitch class is index % 12: 59 gives octave 2 and class
    // 11, B2, while 127 gives octave 8 and class 7, G8.
    const auto notes = choices ("minnote");
    EXPECT_EQ (notes[0], "C-2");
    EXPECT_EQ (notes[59], "B2");
    EXPECT_EQ (notes[60], "C3");
    EXPECT_EQ (notes[127], "G8");

    EXPECT_EQ (choices ("drumkit").joinIntoString ("|"), "General|House|Breaks");
    // The parameter's value is the index into this list, not a number of bars: its default text 4
    // stands at index 2.
    EXPECT_EQ (choices ("exportbars").joinIntoString ("|"), "1|2|4|8|16");
    EXPECT_EQ (choices ("scalemode").joinIntoString ("|"), "Select|Edit|Auto|Learn");
    EXPECT_EQ (choices ("learnmode").joinIntoString ("|"), "Auto|Edit");
    EXPECT_EQ (choices ("scaleroot").joinIntoString ("|"), "C|C#|D|D#|E|F|F#|G|G#|A|A#|B");

    const auto scales = choices ("scale");
    EXPECT_EQ (scales[0], "Chromatic");
    EXPECT_EQ (scales[21], "Ionian, Major");
    EXPECT_EQ (scales[37], "Todi Raga");
    EXPECT_EQ (scales[38], "Custom");
}

TEST_F (ParameterLayoutTest, TheModeIndicesTheEngineComparesWithNameTheirChoices)
{
    // The constants are plain indices into the choice lists, so reordering a list without changing
    // them would make a comparison pick the wrong mode.
    const struct
    {
        const char* id;
        int index;
        const char* name;
    } cases[] = {
        { "scalemode", ScaleMode::select, "Select" },   { "scalemode", ScaleMode::edit, "Edit" },
        { "scalemode", ScaleMode::autoDetect, "Auto" }, { "scalemode", ScaleMode::learn, "Learn" },
        { "learnmode", LearnMode::autoEnd, "Auto" },    { "learnmode", LearnMode::edit, "Edit" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice&> (param (c.id)).choices[c.index], c.name)
            << c.id << " " << c.index;
}

TEST_F (ParameterLayoutTest, SteppedFloatsSnapAndContinuousFloatsDoNot)
{
    auto& temperature = param ("temperature");
    // 0.123 is 2.3 steps of 0.01 above the range's start of 0.1; it snaps to 2 steps, which is
    // 0.12.
    temperature.setValueNotifyingHost (temperature.convertTo0to1 (0.123f));
    EXPECT_NEAR (temperature.convertFrom0to1 (temperature.getValue()), 0.12f, 1e-6f);

    auto& continuity = param ("continuity");
    continuity.setValueNotifyingHost (0.4567f);
    EXPECT_FLOAT_EQ (continuity.convertFrom0to1 (continuity.getValue()), 0.4567f);

    // The layout puts no order on the ends of a pair.
    auto& minnote = param ("minnote");
    // maxnote defaults to C4, index 72, yet 100 is kept for minnote, so the minimum can stand
    // above the maximum.
    minnote.setValueNotifyingHost (minnote.convertTo0to1 (100.0f));
    EXPECT_EQ (juce::roundToInt (minnote.convertFrom0to1 (minnote.getValue())), 100);
}

TEST_F (ParameterLayoutTest, SingleModelChoiceHasAFiniteNormalisedValue)
{
    // One entry makes a range of 0 to 0, where the usual (value - start) / (end - start) would be
    // 0 / 0, not a number. The current value, the default and the parsed text are each checked for
    // being finite.
    auto& model = param ("model");
    EXPECT_TRUE (std::isfinite (model.getValue()));
    EXPECT_TRUE (std::isfinite (model.getDefaultValue()));
    EXPECT_TRUE (std::isfinite (model.getValueForText ("No models")));

    model.setValueNotifyingHost (0.7f);
    EXPECT_TRUE (std::isfinite (model.getValue()));
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice&> (model).getIndex(), 0);
}

TEST (PercentText, ConvertsBothWays)
{
    // 0.125 and 0.375 are exact in binary, so 12.5 and 37.5 are true ties; they round to the even
    // neighbour, 12 and 38.
    const std::pair<float, const char*> toText[] = { { 0.9f, "90%" }, { 1.0f, "100%" },  { 0.3f, "30%" },
                                                     { 0.0f, "0%" },  { 0.125f, "12%" }, { 0.375f, "38%" } };
    for (const auto& [value, text] : toText)
        EXPECT_EQ (percentValueToText (value, 3), text) << value;

    // Parsing needs no percent sign, skips leading space and gives 0 for text without a number. It
    // doesn't clamp: 150 becomes 1.5 and -20% becomes -0.2.
    const std::pair<const char*, float> toValue[] = {
        { "90%", 0.9f }, { " 90", 0.9f }, { "abc", 0.0f }, { "150", 1.5f }, { "-20%", -0.2f }
    };
    for (const auto& [text, value] : toValue)
        EXPECT_FLOAT_EQ (percentTextToValue (text), value) << text;
}

TEST_F (ParameterLayoutTest, PercentTextAboveTheRangeIsClampedByTheParameter)
{
    // percentTextToValue alone reads 150 as 1.5; the parameter's normalised answer has to stop at
    // 1, the top of its range.
    auto& density = param ("density");
    EXPECT_FLOAT_EQ (density.getValueForText ("150"), 1.0f);
}

TEST_F (ParameterLayoutTest, ParametersMadeWithoutAProcessorAreTheLayoutsOwnAndCachedAlike)
{
    olvanto::test::EngineHarness harness;
    const auto& params = processor.getParameters();
    ASSERT_EQ (harness.parameters.size(), (size_t) params.size());
    for (int i = 0; i < params.size(); ++i)
    {
        const auto& made = *harness.parameters[(size_t) i];
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        const auto id = p->getParameterID();
        EXPECT_EQ (made.getParameterID(), id) << "index " << i;
        EXPECT_EQ (made.getName (100), p->getName (100)) << id;
        EXPECT_EQ (made.getDefaultValue(), p->getDefaultValue()) << id;
        EXPECT_EQ (made.getNumSteps(), p->getNumSteps()) << id;
        EXPECT_EQ (made.getNormalisableRange().start, p->getNormalisableRange().start) << id;
        EXPECT_EQ (made.getNormalisableRange().end, p->getNormalisableRange().end) << id;
        EXPECT_EQ (made.getNormalisableRange().interval, p->getNormalisableRange().interval) << id;
        // Formatting functions can't be compared directly, so the text of one middle value stands
        // for them.
        EXPECT_EQ (made.getText (0.5f, 100), p->getText (0.5f, 100)) << id;
    }

    // Every cached pointer is set and names the parameter of its own ID on both sides.
    const auto& fromTree = processor.cachedParameters;
    const auto& fromList = harness.cachedParameters;
    // The struct is nothing but parameter pointers (single ones and arrays), so it reads as one array of them.
    static_assert (std::is_standard_layout_v<CachedParameters>);
    // These checks see only layout and size. That each member is a RangedAudioParameter pointer is
    // a rule to keep when one is added, since the loop below reads every slot as one.
    static_assert (sizeof (CachedParameters) % sizeof (juce::RangedAudioParameter*) == 0);
    const auto count = sizeof (CachedParameters) / sizeof (juce::RangedAudioParameter*);
    const auto* treeSlots = reinterpret_cast<juce::RangedAudioParameter* const*> (&fromTree);
    const auto* listSlots = reinterpret_cast<juce::RangedAudioParameter* const*> (&fromList);
    for (size_t slot = 0; slot < count; ++slot)
    {
        ASSERT_NE (treeSlots[slot], nullptr) << "slot " << slot;
        ASSERT_NE (listSlots[slot], nullptr) << "slot " << slot;
        // IDs are compared across the sides because each side has its own parameter objects.
        // Within the harness the address itself must match, so the cache points at the very
        // parameter the lookup returns.
        EXPECT_EQ (listSlots[slot]->getParameterID(), treeSlots[slot]->getParameterID()) << "slot " << slot;
        EXPECT_EQ (listSlots[slot], harness.getParameter (treeSlots[slot]->getParameterID())) << "slot " << slot;
    }
}
