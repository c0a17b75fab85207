#include "processor/shell/OlvantoAudioProcessor.h"
#include "processor/parameters/ParameterIds.h"

#include "support/BlockDriver.h"
#include "support/ModelFixtures.h"
#include "support/ModelTestTries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <vector>

using namespace olvanto;

namespace
{
using Signature = std::array<int, 16>;

/** A drum-input bar signature that differs from every other seed's at step 0 already. */
Signature signatureOf (int seed)
{
    Signature signature {};
    for (int i = 0; i < 16; ++i)
        signature[(std::size_t) i] = ((seed * 7 + i) % 5 == 0) ? 0 : (0x100 | ((seed + i) & 0x3F));
    signature[0] = 0x100 | seed;
    return signature;
}

/** A generated step recognisable by its token. */
GeneratedStep stepWithToken (std::uint32_t token)
{
    GeneratedStep step;
    step.hasContent = true;
    step.hasToken = true;
    step.token = token;
    step.tokenNote = 60 + (int) (token % 12);
    step.content.noteCount = 1;
    step.content.holdLength = 1;
    step.content.notes[0] = { step.tokenNote, 1, 90, 0 };
    return step;
}

/** A processor with keep-bars on whose memory is fed bar by bar by hand. */
class KeepBarsTest : public ::testing::Test
{
protected:
    OlvantoAudioProcessor processor;
    juce::MidiBuffer midiOut;

    void SetUp() override
    {
        processor.resetForPlaybackStart();
        processor.slotHistoryCount = 0; // without the playback-start separator the histories read plainly
        set (ParameterIds::keepbars, 1.0f);
    }

    void set (const char* id, float plain) { processor.setParameterPlainValue (id, plain); }

    /** Ends a bar heard as signature whose steps carry tokens tokenBase + step, generated at the steps in mask. */
    void finishBar (const Signature& signature, std::uint32_t tokenBase, std::uint32_t mask = 0xFFFF)
    {
        for (int s = 0; s < 16; ++s)
            processor.currentBar[s] = stepWithToken (tokenBase + (std::uint32_t) s);
        finishBarAsRecorded (signature, mask);
    }

    /** Ends a bar with whatever currentBar holds. */
    void finishBarAsRecorded (const Signature& signature, std::uint32_t mask = 0xFFFF)
    {
        std::copy (signature.begin(), signature.end(), std::begin (processor.previousBarSignature));
        std::fill (std::begin (processor.currentBarSignature), std::end (processor.currentBarSignature), 0);
        processor.barSignatureStarted = true;
        processor.recordedStepMask = mask;
        processor.storeFinishedBar();
    }

    std::vector<int> history() const
    {
        return { processor.slotHistory, processor.slotHistory + processor.slotHistoryCount };
    }

    int occupiedSlots() const
    {
        return (int) std::count_if (std::begin (processor.barMemory), std::end (processor.barMemory),
                                    [] (const BarMemorySlot& slot) { return slot.id != 0; });
    }

    int slotIndexWithId (std::uint32_t id) const
    {
        for (int i = 0; i < 16; ++i)
            if (processor.barMemory[i].id == id)
                return i;
        return -1;
    }

    static std::vector<std::uint32_t> tokensOf (const GeneratedStep (&steps)[16])
    {
        std::vector<std::uint32_t> tokens;
        for (const auto& step : steps)
            tokens.push_back (step.hasToken ? step.token : 0);
        return tokens;
    }

    static std::vector<std::uint32_t> tokenRange (std::uint32_t base)
    {
        std::vector<std::uint32_t> tokens;
        for (std::uint32_t s = 0; s < 16; ++s)
            tokens.push_back (base + s);
        return tokens;
    }
};
} // namespace

//==============================================================================
TEST_F (KeepBarsTest, AWholeBarIsStoredOnceUnderItsSignature)
{
    const auto a = signatureOf (1);
    finishBar (a, 100);

    ASSERT_EQ (occupiedSlots(), 1);
    const auto& slot = processor.barMemory[0];
    EXPECT_EQ (slot.id, 1u);
    EXPECT_EQ (slot.lastUse, processor.barClock);
    EXPECT_TRUE (std::equal (a.begin(), a.end(), std::begin (slot.inputSignature)));
    EXPECT_EQ (tokensOf (slot.steps), tokenRange (100));
    EXPECT_EQ (slot.steps[3].tokenNote, processor.currentBar[3].tokenNote);
    EXPECT_EQ (processor.nextSlotId, 2u);
    EXPECT_EQ (history(), (std::vector<int> { 1 }));
    EXPECT_EQ (processor.recordedStepMask, 0u);
    EXPECT_EQ (processor.predictedSlot, 0) << "the finished bar is expected to repeat";

    // The same input again: the slot keeps the steps it has and only its use moves on.
    finishBar (a, 500);
    EXPECT_EQ (occupiedSlots(), 1);
    EXPECT_EQ (tokensOf (slot.steps), tokenRange (100));
    EXPECT_EQ (slot.lastUse, processor.barClock);
    EXPECT_EQ (processor.barClock, 2u);
    EXPECT_EQ (history(), (std::vector<int> { 1, 1 }));
}

TEST_F (KeepBarsTest, OnlyWholeBarsAreStoredAndOnlyBarsThatRanEnterTheHistory)
{
    const struct
    {
        const char* what;
        bool keepBars;
        std::uint32_t mask;
        std::vector<int> history;
    } cases[] = {
        { "no step generated", true, 0, {} },
        { "one step skipped", true, 0xFFFF & ~(1u << 9), { 0 } },
        { "switched on at step 15", true, 1u << 15, { 0 } },
        { "keep-bars off", false, 0xFFFF, {} },
    };
    for (const auto& c : cases)
    {
        processor.resetBarMemory();
        set (ParameterIds::keepbars, c.keepBars ? 1.0f : 0.0f);
        processor.predictedSlot = 3;
        const auto clock = processor.barClock;

        finishBar (signatureOf (2), 100, c.mask);

        EXPECT_EQ (occupiedSlots(), 0) << c.what;
        EXPECT_EQ (history(), c.history) << c.what;
        EXPECT_EQ (processor.recordedStepMask, 0u) << c.what;
        EXPECT_EQ (processor.predictedSlot, -1) << c.what;
        EXPECT_EQ (processor.barClock, clock + 1) << c.what << ": the clock counts every bar";
    }

    // Switched on again, the slots kept while it was off are used again.
    set (ParameterIds::keepbars, 1.0f);
    finishBar (signatureOf (3), 100);
    set (ParameterIds::keepbars, 0.0f);
    finishBar (signatureOf (4), 200);
    set (ParameterIds::keepbars, 1.0f);
    finishBar (signatureOf (3), 300);
    EXPECT_EQ (occupiedSlots(), 1);
    EXPECT_EQ (history(), (std::vector<int> { 1, 1 }));
}

TEST_F (KeepBarsTest, TheNextBarIsPredictedFromTheLongestLatestRepeatOfTheHistory)
{
    // Slots with ids 1..4 ("A".."D"); the fallback by use would pick D.
    for (int id = 1; id <= 4; ++id)
        finishBar (signatureOf (id), (std::uint32_t) id * 100);
    processor.barSignatureStarted = false;

    constexpr int A = 1, B = 2, C = 3, D = 4;
    const struct
    {
        std::vector<int> history;
        int predictedId;
    } cases[] = {
        { { A, B, C, A, B }, C },
        { { A, B, C, -1, A }, B },          // a playback start in between
        { { A, B, A, C, A }, C },           // equally long: the latest wins
        { { A, B, C, D, B, A, B }, C },     // longer beats later
        { { A, 0, A }, D },                 // a partly generated bar predicts nothing: fallback
        { { A, -1, A }, D },
        { { A, B, 7, A, B }, D },           // a slot that was evicted predicts nothing
        { { A, B, C, A, B, 0, A, B }, C },
        { {}, D },
        { { B }, D },
    };
    for (const auto& c : cases)
    {
        std::copy (c.history.begin(), c.history.end(), processor.slotHistory);
        processor.slotHistoryCount = (int) c.history.size();
        EXPECT_EQ (processor.predictNextSlot(), slotIndexWithId ((std::uint32_t) c.predictedId))
            << ::testing::PrintToString (c.history);
    }
}

TEST_F (KeepBarsTest, WithoutAPatternTheFinishedBarOrElseTheLatestBarIsExpected)
{
    for (int id = 1; id <= 3; ++id)
        finishBar (signatureOf (id), (std::uint32_t) id * 100);
    processor.slotHistoryCount = 0;

    const auto b = signatureOf (2);
    std::copy (b.begin(), b.end(), std::begin (processor.previousBarSignature));
    processor.barSignatureStarted = true;
    EXPECT_EQ (processor.predictNextSlot(), slotIndexWithId (2));

    processor.barSignatureStarted = false;
    EXPECT_EQ (processor.predictNextSlot(), slotIndexWithId (3)) << "most recently used";

    processor.resetBarMemory();
    EXPECT_EQ (processor.predictNextSlot(), -1);
}

TEST_F (KeepBarsTest, ALookupFollowsTheInputUntilItDepartsFromEveryStoredBar)
{
    const auto a = signatureOf (1);
    finishBar (a, 100);
    ASSERT_EQ (processor.predictedSlot, 0);

    // The next bar is heard like the stored one up to step 4 and departs at step 5.
    auto heard = a;
    heard[5] = a[5] + 1;
    for (int s = 0; s < 16; ++s)
    {
        processor.recordedStepMask |= 1u << s;
        const auto* stored = processor.findStoredStep (s);
        if (s <= 5)
        {
            ASSERT_NE (stored, nullptr) << "step " << s;
            EXPECT_EQ (stored, &processor.barMemory[0].steps[s]);
            processor.currentBar[s] = *stored;
            EXPECT_EQ (processor.barMemory[0].lastUse, processor.barClock);
        }
        else
        {
            EXPECT_EQ (stored, nullptr) << "step " << s;
            EXPECT_EQ (processor.predictedSlot, -1);
            processor.currentBar[s] = stepWithToken (900 + (std::uint32_t) s);
        }
        processor.currentBarSignature[s] = heard[(std::size_t) s]; // the step closes
    }

    finishBarAsRecorded (heard);
    ASSERT_EQ (occupiedSlots(), 2);
    const auto& mixed = processor.barMemory[1];
    EXPECT_EQ (mixed.id, 2u);
    for (int s = 0; s < 16; ++s)
        EXPECT_EQ (mixed.steps[s].token, (s <= 5 ? 100u : 900u) + (std::uint32_t) s) << "step " << s;
    EXPECT_EQ (tokensOf (processor.barMemory[0].steps), tokenRange (100)) << "the first bar is untouched";
}

TEST_F (KeepBarsTest, ALookupMovesToAnotherStoredBarThatStillAgrees)
{
    const auto a = signatureOf (1);
    auto b = a;
    b[4] = a[4] + 1; // b shares steps 0..3 with a
    finishBar (b, 200);
    finishBar (a, 100);
    processor.predictedSlot = 0; // b predicted, but the bar is heard as a

    for (int s = 0; s < 16; ++s)
    {
        const auto* stored = processor.findStoredStep (s);
        ASSERT_NE (stored, nullptr) << "step " << s;
        EXPECT_EQ (stored->token, (s <= 4 ? 200u : 100u) + (std::uint32_t) s) << "step " << s;
        processor.currentBarSignature[s] = a[(std::size_t) s];
    }

    // With no prediction the agreeing slot used last answers, the lower index among equals.
    std::fill (std::begin (processor.currentBarSignature), std::end (processor.currentBarSignature), 0);
    processor.predictedSlot = -1;
    processor.barMemory[0].lastUse = 40;
    processor.barMemory[1].lastUse = 41;
    EXPECT_EQ (processor.findStoredStep (0)->token, 100u);
    processor.predictedSlot = -1;
    processor.barMemory[0].lastUse = 50;
    processor.barMemory[1].lastUse = 50;
    EXPECT_EQ (processor.findStoredStep (0)->token, 200u);
}

TEST_F (KeepBarsTest, TheSeventeenthBarReplacesTheBarUsedLongestAgo)
{
    for (int id = 1; id <= 16; ++id)
        finishBar (signatureOf (id), (std::uint32_t) id * 100);
    ASSERT_EQ (occupiedSlots(), 16);

    finishBar (signatureOf (1), 0); // bar 1 is heard again, so bar 2 is now the oldest
    finishBar (signatureOf (17), 1700);

    ASSERT_EQ (occupiedSlots(), 16);
    EXPECT_EQ (slotIndexWithId (2), -1);
    const int replaced = slotIndexWithId (17);
    ASSERT_EQ (replaced, 1);
    const auto seventeen = signatureOf (17);
    EXPECT_TRUE (std::equal (seventeen.begin(), seventeen.end(), std::begin (processor.barMemory[1].inputSignature)));
    EXPECT_EQ (tokensOf (processor.barMemory[1].steps), tokenRange (1700));
    EXPECT_EQ (tokensOf (processor.barMemory[0].steps), tokenRange (100));
    EXPECT_EQ (processor.nextSlotId, 18u);
}

TEST_F (KeepBarsTest, SlotIdsSkipZeroAndTheLargestValue)
{
    processor.nextSlotId = 0xFFFFFFFEu;
    finishBar (signatureOf (1), 100);
    EXPECT_EQ (processor.barMemory[0].id, 0xFFFFFFFEu);
    EXPECT_EQ (processor.nextSlotId, 1u);
    finishBar (signatureOf (2), 200);
    EXPECT_EQ (processor.barMemory[1].id, 1u);
}

TEST_F (KeepBarsTest, AReplayedBarLeavesItsSlotAsItWasAndMovesItsUse)
{
    auto model = test::startOnlyModel (drumsVoice, melodyVoice);
    const auto a = signatureOf (1);
    finishBar (a, 100);
    const auto stored = processor.barMemory[0];

    for (int s = 0; s < 16; ++s)
    {
        processor.currentBar[s] = {};
        processor.recordedStepMask |= 1u << s;
        const auto* step = processor.findStoredStep (s);
        ASSERT_NE (step, nullptr);
        const StepTiming timing { 0, 16 + s, s };
        processor.replayStoredStep (*step, *model, false, 0, {}, midiOut, timing, 48000.0);
        EXPECT_EQ (processor.currentBar[s].token, 100u + (std::uint32_t) s);
        EXPECT_EQ (processor.currentBar[s].tokenNote, step->tokenNote);
        processor.currentBarSignature[s] = a[(std::size_t) s];
    }
    finishBarAsRecorded (a);

    ASSERT_EQ (occupiedSlots(), 1);
    const auto& slot = processor.barMemory[0];
    EXPECT_EQ (slot.id, stored.id);
    EXPECT_EQ (tokensOf (slot.steps), tokensOf (stored.steps));
    EXPECT_TRUE (std::equal (std::begin (slot.inputSignature), std::end (slot.inputSignature),
                             std::begin (stored.inputSignature)));
    EXPECT_GT (slot.lastUse, stored.lastUse);
    EXPECT_EQ (slot.lastUse, processor.barClock);
    EXPECT_EQ (history(), (std::vector<int> { 1, 1 }));
}

TEST_F (KeepBarsTest, AReplayCarriesOnTheGeneratorState)
{
    auto melodic = test::startOnlyModel (drumsVoice, melodyVoice);
    auto drums = test::startOnlyModel (drumsVoice, drumsVoice);
    processor.barCounter = 7;

    auto chordStep = stepWithToken (0x40E);
    chordStep.content.hasChord = true;
    chordStep.content.chordRootDegree = 4;
    const StepTiming timing { 0, 37, 5 };
    processor.replayStoredStep (chordStep, *melodic, false, 0, {}, midiOut, timing, 48000.0);
    EXPECT_EQ (processor.chordRootDegree, 4);
    EXPECT_EQ (processor.chordRootBar, 7);
    const auto& recent = processor.recentSteps.slot (37 % 32);
    EXPECT_EQ (recent.step, 37);
    EXPECT_EQ (recent.token, 0x40Eu);
    EXPECT_EQ (recent.note, chordStep.tokenNote);
    EXPECT_EQ (processor.histories.pendingKitToken(), 0u);

    // Drum output: the kit history goes on with a replayed kit token, never with a model's own.
    const auto kitStep = stepWithToken (0x9);
    processor.replayStoredStep (kitStep, *drums, false, 1, {}, midiOut, { 0, 38, 6 }, 48000.0);
    EXPECT_EQ (processor.histories.pendingKitToken(), 0u);
    EXPECT_EQ (processor.recentSteps.slot (38 % 32).step, -1) << "no pitched ring entry for drums";
    processor.replayStoredStep (kitStep, *drums, true, 1, {}, midiOut, { 0, 38, 6 }, 48000.0);
    EXPECT_EQ (processor.histories.pendingKitToken(), 0x9u);

    // A stored step the generator never reached replaces what the record held.
    processor.currentBar[6] = stepWithToken (1);
    processor.replayStoredStep (GeneratedStep {}, *drums, true, 0, {}, midiOut, { 0, 38, 6 }, 48000.0);
    EXPECT_FALSE (processor.currentBar[6].hasContent);
    EXPECT_FALSE (processor.currentBar[6].hasToken);
}

TEST_F (KeepBarsTest, ResetEmptiesTheMemoryButKeepsTheClocks)
{
    for (int id = 1; id <= 3; ++id)
        finishBar (signatureOf (id), (std::uint32_t) id * 100);
    processor.recordedStepMask = 0x3;
    const auto clock = processor.barClock;

    processor.resetBarMemory();

    EXPECT_EQ (occupiedSlots(), 0);
    EXPECT_EQ (processor.recordedStepMask, 0u);
    EXPECT_EQ (processor.predictedSlot, -1);
    EXPECT_EQ (processor.slotHistoryCount, 0);
    EXPECT_EQ (processor.barClock, clock);
    EXPECT_EQ (processor.nextSlotId, 4u) << "ids are never given twice";
    EXPECT_EQ (processor.findStoredStep (0), nullptr);
    EXPECT_EQ (processor.predictNextSlot(), -1);
}

TEST_F (KeepBarsTest, ModelSwapsKitChangesAndNewGroovesEmptyTheMemoryButPlaybackStartsDoNot)
{
    auto model = test::startOnlyModel (drumsVoice, drumsVoice);
    const auto runStep = [&] (juce::int64 step)
    {
        const StepTiming timing { 0, step, (int) (step % 16) };
        processor.processStep (model.get(), {}, midiOut, timing, 48000.0);
    };
    runStep (0);
    runStep (1);

    const struct
    {
        const char* what;
        std::function<void()> change;
        bool empties;
    } cases[] = {
        { "nothing", [] {}, false },
        { "playback start", [&] { processor.resetForPlaybackStart(); }, false },
        { "model swap", [&] { ++processor.modelGeneration; }, true },
        { "kit change", [&] { set (ParameterIds::drumkit, (float) ((processor.histories.selectedKitIndex() + 1) % 2)); }, true },
        { "new groove", [&] { processor.startNewGroove(); }, true },
        { "new groove at the bar", [&] { processor.histories.requestNewGrooveAtNextBar(); }, true },
    };
    juce::int64 step = 2;
    for (const auto& c : cases)
    {
        processor.barMemory[3].id = 42;
        processor.slotHistoryCount = 0;
        processor.appendSlotHistory (42);
        step = (step / 16 + 1) * 16 - 1;
        runStep (step++); // step 15: the groove waits for the bar line
        c.change();
        runStep (step++); // the bar line
        EXPECT_EQ (processor.barMemory[3].id == 0, c.empties) << c.what;
        EXPECT_EQ (processor.slotHistoryCount == 0, c.empties) << c.what;
    }
}

TEST_F (KeepBarsTest, TheSlotHistoryDropsItsOlderHalfWhenFull)
{
    for (int i = 0; i < 64; ++i)
        processor.appendSlotHistory (i + 1);
    ASSERT_EQ (processor.slotHistoryCount, 64);

    processor.appendSlotHistory (99);

    ASSERT_EQ (processor.slotHistoryCount, 33);
    EXPECT_EQ (processor.slotHistory[0], 33);
    EXPECT_EQ (processor.slotHistory[31], 64);
    EXPECT_EQ (processor.slotHistory[32], 99);
}

//==============================================================================
namespace
{
constexpr juce::int64 samplesPerStep = 6000; // 16th steps at 120 bpm and 48 kHz
constexpr juce::int64 samplesPerBar = 16 * samplesPerStep;

/** Drum input, melodic output, eight equally likely one-step notes at every step of the bar. */
std::unique_ptr<Model> answeringModel()
{
    modelwriter::Node root;
    for (int s = 0; s < 16; ++s)
    {
        auto& position = root.path ({ test::positionToken (s) });
        for (std::uint32_t interval = 0; interval < 8; ++interval)
            position.add (0x100 | (12 + interval), 1.0f);
    }
    auto model = test::loadBytes (modelwriter::writeVersion1 (root));
    model->info.inputVoice = drumsVoice;
    model->info.outputVoice = melodyVoice;
    return model;
}

/** One bar of kick, hats and, when asked for, a snare at the step that differs. */
std::vector<test::BlockDriver::TimedEvent> drumBar (int extraSnareStep = -1)
{
    std::vector<test::BlockDriver::TimedEvent> events;
    for (int s = 0; s < 16; ++s)
    {
        const int note = s % 4 == 0 ? 36 : (s % 2 == 0 ? 42 : (s == extraSnareStep ? 38 : -1));
        if (note < 0)
            continue;
        const auto at = s * samplesPerStep + 10;
        events.push_back ({ at, juce::MidiMessage::noteOn (10, note, (juce::uint8) 100) });
        events.push_back ({ at + 100, juce::MidiMessage::noteOff (10, note) });
    }
    return events;
}

struct PlayedBar
{
    std::vector<GeneratedStep> steps;
    std::vector<std::pair<juce::int64, int>> noteOns; ///< generated note-ons: time in the bar, note
};

/** A processor holding the answering model, played from the start of the timeline one bar at a time. */
class KeepBarsPlaying : public ::testing::Test
{
protected:
    OlvantoAudioProcessor processor;
    test::BlockDriver driver { processor, 48000.0, 512 };
    int barsPlayed = 0;
    std::vector<GeneratedStep> records;                  ///< by absolute step
    std::vector<std::pair<juce::int64, int>> noteOns;    ///< absolute time, note

    void SetUp() override
    {
        {
            const juce::ScopedLock lock (processor.modelLock);
            processor.currentModel = answeringModel();
            ++processor.modelGeneration;
        }
        processor.setParameterPlainValue (ParameterIds::variation, 1.0f);
        processor.setParameterPlainValue (ParameterIds::minduration, 1.0f);
        processor.setParameterPlainValue (ParameterIds::maxduration, 1.0f);
        driver.playHead.timeInSamples = juce::int64 { 0 };
        driver.setPlaying (true);
    }

    /** Plays the next bar with the given input (times in the bar) and answers each step's record as the
        generator left it, and the generated note-ons. A block may run the first step of the next bar. */
    PlayedBar playBar (const std::vector<test::BlockDriver::TimedEvent>& input)
    {
        constexpr int blockSize = 512;
        const auto bar = barsPlayed++;
        const auto barStart = bar * samplesPerBar;
        std::size_t nextInput = 0;
        while (*driver.playHead.timeInSamples < barStart + samplesPerBar)
        {
            const auto blockStart = *driver.playHead.timeInSamples;
            std::vector<test::MidiEvent> blockInput;
            for (; nextInput < input.size() && barStart + input[nextInput].time < blockStart + blockSize; ++nextInput)
                blockInput.push_back ({ (int) (barStart + input[nextInput].time - blockStart), input[nextInput].message });

            const int stepBefore = processor.currentStep.load();
            for (const auto& e : driver.process (blockSize, blockInput))
                if (e.message.isNoteOn() && e.message.getChannel() == 1)
                    noteOns.emplace_back (blockStart + e.sample, e.message.getNoteNumber());

            const int step = processor.currentStep.load();
            if (step != stepBefore)
            {
                records.resize (std::max (records.size(), (std::size_t) step + 1));
                records[(std::size_t) step] = processor.currentBar[step % 16];
            }
        }

        PlayedBar played;
        played.steps.assign (records.begin() + bar * 16, records.begin() + bar * 16 + 16);
        // By the nearest step: a block that ends on a boundary runs that step at its last sample.
        for (const auto& [time, note] : noteOns)
            if ((time + samplesPerStep / 2) / samplesPerBar == bar)
                played.noteOns.emplace_back (time - barStart, note);
        return played;
    }

    int occupiedSlotCount() const
    {
        return (int) std::count_if (std::begin (processor.barMemory), std::end (processor.barMemory),
                                    [] (const BarMemorySlot& slot) { return slot.id != 0; });
    }

    static bool sameStep (const GeneratedStep& a, const GeneratedStep& b)
    {
        return a.hasContent == b.hasContent && a.hasToken == b.hasToken && a.token == b.token
               && a.tokenNote == b.tokenNote && a.content.noteCount == b.content.noteCount
               && a.content.notes[0].note == b.content.notes[0].note
               && a.content.notes[0].velocity == b.content.notes[0].velocity;
    }
};
} // namespace

TEST_F (KeepBarsPlaying, ABarHeardBeforeGetsItsAnswerBackUntilTheInputDeparts)
{
    processor.setParameterPlainValue (ParameterIds::keepbars, 1.0f);

    const auto first = playBar (drumBar());
    for (const auto& step : first.steps)
        ASSERT_TRUE (step.hasToken) << "every step of the first bar is generated";

    const auto again = playBar (drumBar());
    for (int s = 0; s < 16; ++s)
        EXPECT_TRUE (sameStep (again.steps[(std::size_t) s], first.steps[(std::size_t) s])) << "step " << s;
    EXPECT_EQ (again.noteOns.size(), 16u);
    EXPECT_EQ (again.noteOns, first.noteOns);
    EXPECT_EQ (occupiedSlotCount(), 1);

    // A snare at step 5: steps 0 to 5 are still answered from the memory, then the generator takes over.
    const auto departed = playBar (drumBar (5));
    int regenerated = 0;
    for (int s = 0; s < 16; ++s)
    {
        const bool same = sameStep (departed.steps[(std::size_t) s], first.steps[(std::size_t) s]);
        if (s <= 5)
            EXPECT_TRUE (same) << "step " << s;
        else if (! same)
            ++regenerated;
    }
    EXPECT_GT (regenerated, 0);

    playBar (drumBar());
    EXPECT_EQ (occupiedSlotCount(), 2) << "the departed bar is kept as a bar of its own";
}

TEST_F (KeepBarsPlaying, WithoutKeepBarsTheSameInputIsAnsweredAfresh)
{
    const auto first = playBar (drumBar());
    const auto again = playBar (drumBar());
    int differing = 0;
    for (int s = 0; s < 16; ++s)
        differing += sameStep (again.steps[(std::size_t) s], first.steps[(std::size_t) s]) ? 0 : 1;
    EXPECT_GT (differing, 0);
    EXPECT_EQ (occupiedSlotCount(), 0);
}
