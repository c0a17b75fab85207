#include "processor/shell/OlvantoAudioProcessor.h"
#include "processor/parameters/ParameterIds.h"
#include "support/AllocationCounter.h"
#include "support/EngineInspector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace
{
constexpr int continuous = MidiCcBinding::continuous;
constexpr int toggle = MidiCcBinding::toggle;

/** One parameter binding of the map, with the plain values that controller values 0, 64 and 127 give. */
struct BoundParameter
{
    int controllerNumber;
    const char* id;
    int mode;
    float at0, at64, at127;
};

constexpr float half = 64.0f / 127.0f;

// Worked out by hand from each parameter's range: ints and choices round value / 127 x (highest - lowest),
// stepped floats snap to 0.01. "model" is checked separately: its choices depend on the installation.
const BoundParameter boundParameters[] = {
    { 20, "continuity", continuous, 0.0f, half, 1.0f },
    { 21, "topp", continuous, 0.1f, 0.55f, 1.0f },
    { 22, "temperature", continuous, 0.1f, 1.06f, 2.0f },
    { 24, "drumkit", continuous, 0.0f, 1.0f, 2.0f },
    { 25, "lock", continuous, -1.0f, 0.01f, 1.0f },
    { 26, "repeat", continuous, -1.0f, 0.01f, 1.0f },
    { 27, "variation", continuous, 0.0f, half, 1.0f },
    { 28, "maxpoly", continuous, 1.0f, 6.0f, 10.0f },
    { 29, "inversion", continuous, 0.0f, 2.0f, 3.0f },
    { 30, "playeverybar", continuous, 1.0f, 5.0f, 8.0f },
    { 31, "density", continuous, 0.0f, half, 1.0f },
    { 85, "chordhold", toggle, 0.0f, 1.0f, 1.0f },
    { 86, "fourfloor", toggle, 0.0f, 1.0f, 1.0f },
    { 87, "norest", toggle, 0.0f, 1.0f, 1.0f },
    { 88, "acidstyle", toggle, 0.0f, 1.0f, 1.0f },
    { 90, "barboundary", toggle, 0.0f, 1.0f, 1.0f },
    { 91, "keepbars", toggle, 0.0f, 1.0f, 1.0f },
    { 102, "minduration", continuous, 1.0f, 9.0f, 16.0f },
    { 103, "maxduration", continuous, 1.0f, 9.0f, 16.0f },
    { 104, "minnote", continuous, 0.0f, 64.0f, 127.0f },
    { 105, "maxnote", continuous, 0.0f, 64.0f, 127.0f },
    { 106, "velocitylo", continuous, 0.0f, 64.0f, 127.0f },
    { 107, "velocitymid", continuous, 0.0f, 64.0f, 127.0f },
    { 108, "velocityhi", continuous, 0.0f, 64.0f, 127.0f },
    { 109, "shiftbar", continuous, 0.0f, 4.0f, 8.0f },
    { 110, "scaleroot", continuous, 0.0f, 6.0f, 11.0f },
    { 111, "scale", continuous, 0.0f, 19.0f, 38.0f }, // 127 selects the last choice, "Custom"
};

constexpr int modelNumber = 23;
constexpr int newGrooveNumber = 89;

bool isMapped (int controllerNumber)
{
    if (controllerNumber == modelNumber || controllerNumber == newGrooveNumber)
        return true;
    for (const auto& b : boundParameters)
        if (b.controllerNumber == controllerNumber)
            return true;
    return false;
}

struct Cc
{
    int number, value, channel = 1;
};
} // namespace

class MidiCcMapTest : public ::testing::Test
{
protected:
    OlvantoAudioProcessor processor;
    EngineInspector engine { processor.engine };

    /** Runs one block's control-change pass over the given control changes, in order. */
    void send (std::initializer_list<Cc> ccs)
    {
        juce::MidiBuffer midi;
        int position = 0;
        for (const auto& cc : ccs)
            midi.addEvent (juce::MidiMessage::controllerEvent (cc.channel, cc.number, cc.value), position++);
        processor.applyMidiCcMap (midi);
    }

    juce::RangedAudioParameter& parameter (const char* id) { return *processor.parameters.getParameter (id); }
    float plain (const char* id) { return plainValue (&parameter (id)); }

    /** Every parameter's normalised value, to show that nothing changed. */
    std::vector<float> allValues()
    {
        std::vector<float> values;
        for (auto* p : processor.getParameters())
            values.push_back (p->getValue());
        return values;
    }
};

TEST_F (MidiCcMapTest, EveryBindingMapsZeroMiddleAndTopOnAnyChannel)
{
    for (const auto& b : boundParameters)
    {
        const auto& binding = processor.ccBindings[static_cast<size_t> (b.controllerNumber)];
        ASSERT_NE (binding.parameter, nullptr) << b.id;
        EXPECT_EQ (binding.parameter->getParameterID(), b.id);
        EXPECT_EQ (binding.mode, b.mode) << b.id;
        EXPECT_FALSE (binding.action) << b.id;

        for (const int channel : { 1, 10, 16 })
        {
            for (const auto& [value, expected] : { std::pair { 0, b.at0 }, { 64, b.at64 }, { 127, b.at127 } })
            {
                send ({ { b.controllerNumber, value, channel } });
                EXPECT_NEAR (plain (b.id), expected, 1.0e-4f)
                    << "control change " << b.controllerNumber << " value " << value << " channel " << channel;
            }
        }
    }
    EXPECT_FALSE (processor.newGrooveRequested.load());
}

TEST_F (MidiCcMapTest, ModelSpreadsTheControllerRangeOverTheCatalog)
{
    const auto& binding = processor.ccBindings[modelNumber];
    ASSERT_NE (binding.parameter, nullptr);
    EXPECT_EQ (binding.parameter->getParameterID(), ParameterIds::model);
    EXPECT_EQ (binding.mode, continuous);

    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (binding.parameter);
    ASSERT_NE (choice, nullptr);
    const auto lastIndex = static_cast<float> (choice->choices.size() - 1);
    for (int value = 0; value < 128; ++value)
    {
        send ({ { modelNumber, value } });
        EXPECT_EQ (choice->getIndex(), juce::roundToInt (static_cast<float> (value) / 127.0f * lastIndex)) << value;
    }
}

TEST_F (MidiCcMapTest, NoteRangeControllersSelectTheNoteOfTheValue)
{
    for (int value = 0; value < 128; ++value)
    {
        send ({ { 104, value }, { 105, 127 - value } });
        EXPECT_EQ (intValue (&parameter ("minnote")), value);
        EXPECT_EQ (intValue (&parameter ("maxnote")), 127 - value);
    }
}

TEST_F (MidiCcMapTest, TogglesSwitchAtSixtyFourAndEveryMessageSetsAgain)
{
    for (const auto& b : boundParameters)
    {
        if (b.mode != toggle)
            continue;
        for (const auto& [value, on] :
             { std::pair { 64, true }, { 63, false }, { 127, true }, { 1, false }, { 100, true } })
        {
            send ({ { b.controllerNumber, value } });
            EXPECT_EQ (boolValue (&parameter (b.id)), on) << b.id << " value " << value;
        }

        // A repeated high value switches on again after the host switched the parameter off.
        parameter (b.id).setValueNotifyingHost (0.0f);
        send ({ { b.controllerNumber, 127 } });
        EXPECT_TRUE (boolValue (&parameter (b.id))) << b.id;
    }
}

TEST_F (MidiCcMapTest, NewGrooveTriggersOnEachRiseAcrossSixtyFour)
{
    const auto& binding = processor.ccBindings[newGrooveNumber];
    EXPECT_EQ (binding.parameter, nullptr);
    EXPECT_EQ (binding.mode, MidiCcBinding::trigger);
    EXPECT_TRUE (binding.action);

    // The first high value after construction is already a rise.
    for (const auto& [value, requested] : { std::pair { 0, false },
                                            { 127, true },
                                            { 127, false },
                                            { 0, false },
                                            { 100, true },
                                            { 63, false },
                                            { 64, true },
                                            { 64, false },
                                            { 63, false } })
    {
        send ({ { newGrooveNumber, value, value == 100 ? 16 : 1 } });
        EXPECT_EQ (processor.newGrooveRequested.exchange (false), requested) << "value " << value;
    }

    // Several rises in one block amount to one request, and the edge state carries into the next block.
    send ({ { newGrooveNumber, 0 }, { newGrooveNumber, 127 }, { newGrooveNumber, 0 }, { newGrooveNumber, 127 } });
    EXPECT_TRUE (processor.newGrooveRequested.exchange (false));
    send ({ { newGrooveNumber, 127 } });
    EXPECT_FALSE (processor.newGrooveRequested.load());
}

TEST_F (MidiCcMapTest, UnboundControllersChangeNothing)
{
    const auto before = allValues();
    int unbound = 0;
    for (int number = 0; number < 128; ++number)
    {
        if (isMapped (number))
            continue;
        ++unbound;
        send ({ { number, 127 }, { number, 0, 16 }, { number, 64 } });
        EXPECT_EQ (processor.ccBindings[static_cast<size_t> (number)].parameter, nullptr) << number;
        EXPECT_FALSE (processor.ccBindings[static_cast<size_t> (number)].action) << number;
        EXPECT_FALSE (processor.ccBindings[static_cast<size_t> (number)].lastHigh) << number;
    }
    EXPECT_EQ (unbound, 128 - 29);
    EXPECT_EQ (allValues(), before);
    EXPECT_FALSE (processor.newGrooveRequested.load());
}

TEST_F (MidiCcMapTest, ControlChange17WithTheValue1AsksForANewGrooveAtTheBarWhereItFalls)
{
    // Not part of the block-start pass: the map leaves it to the input recording, which sees it among the steps.
    send ({ { 17, 1 } });
    EXPECT_FALSE (engine.histories.isNewGrooveAtNextBarPending());

    const struct
    {
        juce::MidiMessage message;
        bool asks;
    } cases[] = {
        { juce::MidiMessage::controllerEvent (1, 17, 1), true },
        { juce::MidiMessage::controllerEvent (16, 17, 1), true },
        { juce::MidiMessage::controllerEvent (1, 17, 0), false },
        { juce::MidiMessage::controllerEvent (1, 17, 2), false },
        { juce::MidiMessage::controllerEvent (1, 17, 127), false },
        { juce::MidiMessage::controllerEvent (1, 18, 1), false },
        { juce::MidiMessage::noteOn (1, 17, (juce::uint8) 1), false },
    };
    for (const auto& c : cases)
    {
        engine.histories.takeNewGrooveAtNextBar();
        EXPECT_EQ (processor.applyTimedControlChange (c.message), c.asks) << c.message.getDescription();
        EXPECT_EQ (engine.histories.isNewGrooveAtNextBarPending(), c.asks) << c.message.getDescription();
    }
    EXPECT_FALSE (processor.newGrooveRequested.load()) << "the request for the next block is control change 89's";
}

TEST_F (MidiCcMapTest, BurstInOneBlockLeavesTheLastValue)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 31, 0), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 3);
    midi.addEvent (juce::MidiMessage::controllerEvent (2, 31, 127), 10);
    midi.addEvent (juce::MidiMessage::controllerEvent (3, 85, 0), 10);
    midi.addEvent (juce::MidiMessage::controllerEvent (4, 31, 10), 10); // same position: buffer order counts
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 9000), 12);
    midi.addEvent (juce::MidiMessage::controllerEvent (16, 85, 127), 20);
    midi.addEvent (juce::MidiMessage::controllerEvent (5, 31, 100), 30);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 40);
    processor.applyMidiCcMap (midi);

    EXPECT_NEAR (plain ("density"), 100.0f / 127.0f, 1.0e-6f);
    EXPECT_TRUE (boolValue (&parameter ("chordhold")));
    EXPECT_EQ (midi.getNumEvents(), 9); // the pass only reads the buffer
}

TEST_F (MidiCcMapTest, OtherAndMalformedMessagesChangeNothing)
{
    const auto before = allValues();
    const std::vector<std::vector<juce::uint8>> events = {
        { 0x90, 20, 127 },             // note on with the numbers of a bound controller
        { 0x80, 85, 0 },               // note off
        { 0xa0, 22, 127 },             // poly pressure
        { 0xc0, 85 },                  // program change
        { 0xd0, 127 },                 // channel pressure
        { 0xe0, 31, 127 },             // pitch bend
        { 0xf0, 0xb0, 20, 127, 0xf7 }, // system exclusive carrying control-change bytes
        { 0xb0, 20 },                  // control change cut short
        { 0xb0, 0x95, 127 },           // controller byte with its top bit set: must not index the map
        { 0xbf, 0xd9, 127 },
        { 0xb0, 31, 0xff }, // value byte with its top bit set
    };
    juce::MidiBuffer midi;
    for (const auto& e : events)
        midi.addEvent (e.data(), static_cast<int> (e.size()), 0);
    processor.applyMidiCcMap (midi);

    EXPECT_EQ (allValues(), before);
    EXPECT_FALSE (processor.newGrooveRequested.load());
    for (const auto& binding : processor.ccBindings)
        EXPECT_FALSE (binding.lastHigh);
}

TEST_F (MidiCcMapTest, ThePassAllocatesNothingOnTheAudioThread)
{
    // Every controller number, spread over the channels; the second block flips every value across 64,
    // so each bound parameter changes again and control change 89 rises.
    auto everyController = [] (bool flip)
    {
        juce::MidiBuffer midi;
        for (int number = 0; number < 128; ++number)
        {
            const int value = flip ? 127 - number % 64 : number % 64;
            midi.addEvent (juce::MidiMessage::controllerEvent (1 + number % 16, number, value), number);
        }
        return midi;
    };
    const auto low = everyController (false);
    const auto high = everyController (true);

    long allocations = -1;
    std::thread audioThread (
        [&]
        {
            // One pass before counting: the framework makes some of its objects on first use, and its message
            // queue may grow when the parameter updates are posted. What counts is the map's own pass.
            processor.applyMidiCcMap (high);
            olvanto::test::ScopedAllocationCount counter;
            processor.applyMidiCcMap (low);
            processor.applyMidiCcMap (high);
            processor.applyMidiCcMap (low);
            allocations = counter.count();
        });
    audioThread.join();

    EXPECT_EQ (allocations, 0);
    EXPECT_TRUE (processor.newGrooveRequested.load()); // the pass did run
    EXPECT_EQ (intValue (&parameter ("maxpoly")), 1 + juce::roundToInt ((28 % 64) / 127.0f * 9));
}
