#include "processor/shell/OlvantoAudioProcessor.h"
#include "web/native/NativeResult.h"
#include "web/native/ParameterDefaults.h"

#include <gtest/gtest.h>

#include <vector>

TEST (NativeResult, HoldsSuccessAndTheErrorOnlyOnFailure)
{
    struct Case
    {
        bool success;
        const char* errorText;
        const char* expectedJson;
    };
    // The flag alone decides whether the error key exists. The second case passes a text along
    // with success and expects no key; the last passes an empty text with failure and still
    // expects the key, holding an empty string.
    const Case cases[] = {
        { true, "", R"({"success": true})" },
        { true, "ignored", R"({"success": true})" },
        { false, "User cancelled", R"({"success": false, "error": "User cancelled"})" },
        { false, "", R"({"success": false, "error": ""})" },
    };

    for (const auto& c : cases)
    {
        const auto result = vorn::web::makeResult (c.success, c.errorText);
        ASSERT_NE (result.getDynamicObject(), nullptr);
        EXPECT_TRUE (result["success"].isBool());
        // The second argument asks for JSON on a single line, the form the expected texts are
        // written in.
        EXPECT_EQ (juce::JSON::toString (result, true), c.expectedJson) << c.errorText;
    }
}

TEST (ParameterDefaults, EveryRangedParameterOfTheProcessorInOrderWithItsNormalisedDefault)
{
    // The declared defaults, normalised: (default - start) / (end - start). "model" has one choice
    // here (no models beside the test program), which counts as 0.
    struct Expected
    {
        const char* id;
        double value;
    };
    // Three rows traced: "temperature" runs from 0.1 to 2 with default 1, so (1 - 0.1) / (2 - 0.1)
    // = 0.9 / 1.9; "lock" runs from -1 to 1 with default 0, which is 0.5; "exportbars" has five
    // choices with index 2 as default, so 2 / 4 = 0.5.
    const Expected expected[] = {
        { "model", 0.0 },
        { "velocitylo", 64.0 / 127 },
        { "velocitymid", 100.0 / 127 },
        { "velocityhi", 1.0 },
        { "continuity", 0.9 },
        { "minduration", 0.0 },
        { "maxduration", 1.0 },
        { "temperature", 0.9 / 1.9 },
        { "topp", 1.0 },
        { "variation", 0.3 },
        { "barboundary", 1.0 },
        { "keepbars", 0.0 },
        { "drumkit", 0.0 },
        { "lock", 0.5 },
        { "repeat", 0.5 },
        { "minnote", 48.0 / 127 },
        { "maxnote", 72.0 / 127 },
        { "density", 1.0 },
        { "minvelbd", 0.0 },
        { "minvelsd", 0.0 },
        { "minvelch", 0.0 },
        { "minveloh", 0.0 },
        { "minvelpc1", 0.0 },
        { "minvelpc2", 0.0 },
        { "notebd", 36.0 / 127 },
        { "notesd", 38.0 / 127 },
        { "notech", 42.0 / 127 },
        { "noteoh", 46.0 / 127 },
        { "notelt", 43.0 / 127 },
        { "notemt", 47.0 / 127 },
        { "noteht", 50.0 / 127 },
        { "noters", 37.0 / 127 },
        { "notecp", 39.0 / 127 },
        { "notecb", 56.0 / 127 },
        { "notecy", 49.0 / 127 },
        { "maxpoly", 0.0 },
        { "inversion", 0.0 },
        { "chordhold", 1.0 },
        { "norest", 0.0 },
        { "fourfloor", 0.0 },
        { "fourstyle", 0.0 },
        { "acidstyle", 0.0 },
        { "playeverybar", 0.0 },
        { "shiftbar", 0.0 },
        { "exportbars", 0.5 },
        { "scalemode", 0.0 },
        { "learnchannel", 1.0 },
        { "learnmode", 0.0 },
        { "scaleroot", 0.0 },
        { "scale", 0.0 },
    };

    OlvantoAudioProcessor processor;
    const auto defaults = vorn::web::getParameterDefaults (processor);
    auto* object = defaults.getDynamicObject();
    ASSERT_NE (object, nullptr);

    const auto& properties = object->getProperties();
    // The loop indexes the table by property position, so a count that differs has to end the test
    // before it starts.
    ASSERT_EQ (properties.size(), static_cast<int> (std::size (expected)));
    for (int i = 0; i < properties.size(); ++i)
    {
        // The object keeps its properties in the order they were set, so comparing by index also
        // checks the order of the parameters.
        EXPECT_EQ (properties.getName (i).toString(), expected[i].id) << "index " << i;
        EXPECT_TRUE (properties.getValueAt (i).isDouble()) << expected[i].id;
        // Parameter defaults are floats: 0.9 widens to about 0.89999998, which the tolerance
        // allows for.
        EXPECT_NEAR (static_cast<double> (properties.getValueAt (i)), expected[i].value, 1.0e-6) << expected[i].id;
    }
}

namespace
{
/** A parameter that is not a ranged one, as a processor may hold beside its ranged parameters. */
class PlainParameter : public juce::AudioProcessorParameter
{
    float getValue() const override { return 0.0f; }
    void setValue (float) override {}
    float getDefaultValue() const override { return 0.25f; }
    juce::String getName (int) const override { return "Plain"; }
    juce::String getLabel() const override { return {}; }
    float getValueForText (const juce::String&) const override { return 0.0f; }
};

// The overrides are the least a concrete AudioProcessor needs. The constructor's parameter list is
// what the test is about.
class MixedParameterProcessor : public juce::AudioProcessor
{
public:
    MixedParameterProcessor()
    {
        // A default of 1 in the range 0 to 4 normalises to 0.25. The processor takes ownership of
        // what addParameter gets, so nothing is deleted here. The plain parameter stands between
        // the two ranged ones, so a walk that stopped at it would lose "last".
        addParameter (new juce::AudioParameterFloat ({ "first", 0 }, "First", 0.0f, 4.0f, 1.0f));
        addParameter (new PlainParameter());
        addParameter (new juce::AudioParameterBool ({ "last", 0 }, "Last", true));
    }

    const juce::String getName() const override { return "Mixed"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};
} // namespace

TEST (ParameterDefaults, LeaveOutAParameterThatIsNotRanged)
{
    MixedParameterProcessor processor;
    // The bool's default appears as the number 1.0, not as true, because each value is a
    // normalised double.
    EXPECT_EQ (juce::JSON::toString (vorn::web::getParameterDefaults (processor), true),
               R"({"first": 0.25, "last": 1.0})");
}
