// The audio thread's allocations, block by block, while the shipped models play: a block may allocate only
// the holders of the output events it queues (one note-off per note it starts, and now and then the growth of
// the queue's array), and a block that starts no note allocates nothing at all.
#include "processor/shell/OlvantoAudioProcessor.h"
#include "processor/parameters/ParameterIds.h"
#include "processor/scales/Scales.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/BlockDriver.h"

#include <gtest/gtest.h>

#ifdef OLVANTO_SHIPPED_MODELS_DIR

using namespace olvanto;

namespace
{
struct SafetyCase
{
    const char* model;
    int inputVoice;
    int outputVoice;
    int voices;
    int blockSize;
};

std::ostream& operator<< (std::ostream& os, const SafetyCase& c)
{
    return os << c.model << " voices " << c.voices << " blocks of " << c.blockSize;
}

/** Four bars of input for the model's input voice: a drum groove, or a bass line in C. */
std::vector<test::BlockDriver::TimedEvent> inputFor (int inputVoice, juce::int64 samplesPerStep)
{
    std::vector<test::BlockDriver::TimedEvent> input;
    const int bassLine[] = { 36, 36, 43, 41, 38, 36, 45, 43 };
    for (int step = 0; step < 64; ++step)
    {
        const auto at = step * samplesPerStep;
        if (inputVoice == drumsVoice)
        {
            if (step % 4 == 0)
                input.push_back ({ at, juce::MidiMessage::noteOn (10, 36, (juce::uint8) 110) });
            if (step % 8 == 4)
                input.push_back ({ at, juce::MidiMessage::noteOn (10, 38, (juce::uint8) 100) });
            if (step % 2 == 0)
                input.push_back ({ at + 1, juce::MidiMessage::noteOn (10, 42, (juce::uint8) 80) });
        }
        else if (step % 2 == 0)
        {
            const int note = bassLine[(step / 2) % 8] + (inputVoice == melodyVoice ? 24 : 0);
            input.push_back ({ at, juce::MidiMessage::noteOn (1, note, (juce::uint8) 100) });
            input.push_back ({ at + samplesPerStep * 2 - 10, juce::MidiMessage::noteOff (1, note) });
        }
    }
    return input;
}

class RealTimeSafetyTest : public ::testing::TestWithParam<SafetyCase>
{
};
} // namespace

TEST_P (RealTimeSafetyTest, BlocksAllocateOnlyTheHoldersOfTheEventsTheyQueue)
{
    if (! test::allocationsAreCounted())
        GTEST_SKIP() << "this build's runtime keeps the global allocation functions";

    const auto& c = GetParam();
    const juce::File models { OLVANTO_SHIPPED_MODELS_DIR };

    OlvantoAudioProcessor processor;
    processor.loadDrumKits (models);
    ModelInfo info;
    info.file = models.getChildFile (c.model).getFullPathName();
    info.inputVoice = c.inputVoice;
    info.outputVoice = c.outputVoice;
    processor.modelList = { info };
    processor.selectModel (0);
    ASSERT_NE (processor.currentModel, nullptr) << info.file;
    processor.applyModelDefaults (info);
    processor.setParameterPlainValue (ParameterIds::maxpoly, (float) c.voices);
    processor.setParameterPlainValue (ParameterIds::density, 1.0f);
    processor.setParameterPlainValue ("scale", (float) findScaleIndex (0, 2741)); // C major

    constexpr double sampleRate = 48000.0;
    const auto samplesPerStep = (juce::int64) (sampleRate * 60.0 / 120.0 / 4.0);
    test::BlockDriver driver (processor, sampleRate, c.blockSize);
    driver.setPlaying (true);

    const auto input = inputFor (c.inputVoice, samplesPerStep);
    size_t nextInput = 0;
    int noteOnsPlayed = 0;
    const auto total = samplesPerStep * 64;
    for (juce::int64 done = 0; done < total; done += c.blockSize)
    {
        std::vector<test::MidiEvent> blockInput;
        while (nextInput < input.size() && input[nextInput].time < done + c.blockSize)
        {
            blockInput.push_back ({ (int) (input[nextInput].time - done), input[nextInput].message });
            ++nextInput;
        }

        const auto output = driver.process (c.blockSize, blockInput);
        int noteOns = 0;
        for (const auto& e : output)
            noteOns += e.message.isNoteOn() ? 1 : 0;
        noteOnsPlayed += noteOns;

        // A block that starts no note queues nothing; otherwise one holder per note-off and, rarely, the
        // growth of the queue's array.
        EXPECT_LE (driver.lastBlockAllocations, 2 * noteOns)
            << "block at sample " << done << ", " << noteOns << " note-ons";
    }

    driver.setPlaying (false);
    driver.process (c.blockSize);
    EXPECT_EQ (driver.lastBlockAllocations, 0) << "the stop block";
    EXPECT_GT (noteOnsPlayed, 0) << "the model played";
}

INSTANTIATE_TEST_SUITE_P (ShippedModels, RealTimeSafetyTest,
                          ::testing::Values (SafetyCase { "drums_bass.bin", drumsVoice, bassVoice, 1, 64 },
                                             SafetyCase { "drums_melody.bin", drumsVoice, melodyVoice, 10, 64 },
                                             SafetyCase { "bass_drums.bin", bassVoice, drumsVoice, 1, 512 },
                                             SafetyCase { "melody_fx.bin", melodyVoice, fxVoice, 4, 128 },
                                             SafetyCase { "bass_melody.bin", bassVoice, melodyVoice, 10, 1024 }));

#endif
