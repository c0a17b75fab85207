// Seeded renders compared with stored golden files (tests/golden/*.txt).
//
// Each case plays four bars of a fixed input through the processor with a fixture model, a groove seed and
// a Variation, and writes what it did as text: for every generated step the chosen token, and every note
// that left the processor with its sample, channel and pitch (velocities come from a stream that the seed
// does not fix, so they are left out). Any change that moves a seeded choice, a note time or a pitch fails.
//
// When such a change is intended, regenerate the files and review the difference:
//     OLVANTO_UPDATE_GOLDEN=1 build/tests/olvanto_unit_tests --gtest_filter='GoldenRender*'
#include "processor/models/DrumKit.h"
#include "processor/shell/OlvantoAudioProcessor.h"

#include "support/BlockDriver.h"
#include "support/ModelFixtures.h"
#include "support/EngineInspector.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using namespace olvanto;

namespace
{
constexpr int blockSize = 512;
constexpr int samplesPerStep = 6000; // 120 BPM at 48 kHz
constexpr int bars = 4;

/** A small generator of its own, so that the fixtures do not change with the framework's. */
struct FixtureRandom
{
    std::uint32_t state;
    std::uint32_t next (std::uint32_t bound)
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    }
};

using TokenMaker = std::function<std::uint32_t (FixtureRandom&)>;

/** A trie with a distribution at every step position, under the start token, and under the model tokens
    of the input codes the fixture input produces (depth one and two), each of a few weighted tokens. */
modelwriter::Node fixtureTrie (std::uint32_t seed, const std::vector<std::uint32_t>& contextTokens,
                               const TokenMaker& makeToken)
{
    FixtureRandom random { seed };
    const auto fill = [&] (modelwriter::Node& node)
    {
        const int count = 3 + (int) random.next (5);
        for (int i = 0; i < count; ++i)
        {
            // One draw at a time: the order in which a call's arguments are evaluated is the compiler's.
            const float weight = 0.05f + (float) random.next (100) / 100.0f;
            const auto token = makeToken (random);
            node.add (token, weight);
        }
    };
    modelwriter::Node root;
    for (int s = 0; s < 16; ++s)
        fill (root.child (Model::firstPositionToken + (std::uint32_t) s));
    fill (root.child (Model::startToken));
    for (const auto first : contextTokens)
    {
        fill (root.child (first));
        for (const auto second : contextTokens)
            if (random.next (3) == 0)
                fill (root.child (first).child (second));
    }
    return root;
}

/** Model tokens of a drum input: position class (step mod 4) and the codes 0..7 (bd, sd, ch). */
std::vector<std::uint32_t> drumInputContexts()
{
    std::vector<std::uint32_t> tokens;
    for (std::uint32_t position = 0; position < 4; ++position)
        for (std::uint32_t code = 0; code < 8; ++code)
            tokens.push_back ((position << 6) | code);
    return tokens;
}

/** Model tokens of a melodic input: the interval codes around 13 (no interval). */
std::vector<std::uint32_t> melodicInputContexts()
{
    std::vector<std::uint32_t> tokens;
    for (std::uint32_t position = 0; position < 4; ++position)
        for (std::uint32_t code : { 0u, 6u, 11u, 13u, 15u, 18u, 20u })
            tokens.push_back ((position << 6) | code);
    return tokens;
}

std::uint32_t pitchedToken (FixtureRandom& r)
{
    const std::uint32_t duration = r.next (6) == 0 ? 0 : 1 + r.next (4);
    return (duration << 8) | (5 + r.next (15));
}

std::uint32_t drumModelToken (FixtureRandom& r)
{
    return r.next (7) == 0 ? 0 : (0x100u | (1 + r.next (63)));
}

std::uint32_t kitToken (FixtureRandom& r)
{
    std::uint32_t token = 0;
    for (int lane = 0; lane < 11; ++lane)
        if (r.next (4) == 0)
            token |= (1 + r.next (3)) << (2 * lane);
    return token;
}

/** Four bars of a drum groove whose third bar departs from the others. */
std::vector<test::BlockDriver::TimedEvent> drumInput()
{
    std::vector<test::BlockDriver::TimedEvent> events;
    for (int bar = 0; bar < bars; ++bar)
        for (int s = 0; s < 16; ++s)
        {
            const juce::int64 at = (juce::int64) (bar * 16 + s) * samplesPerStep + 40;
            std::vector<int> notes;
            if (s % 8 == 0 || (bar == 2 && s == 10))
                notes.push_back (36);
            if (s % 8 == 4)
                notes.push_back (38);
            if (s % 2 == 0)
                notes.push_back (42);
            for (int note : notes)
            {
                events.push_back ({ at, juce::MidiMessage::noteOn (10, note, (juce::uint8) 100) });
                events.push_back ({ at + 1000, juce::MidiMessage::noteOff (10, note) });
            }
        }
    std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.time < b.time; });
    return events;
}

/** Four bars of a bass line in C, a note every two steps. */
std::vector<test::BlockDriver::TimedEvent> bassInput()
{
    const int line[] = { 36, 36, 43, 41, 36, 48, 46, 43 };
    std::vector<test::BlockDriver::TimedEvent> events;
    for (int bar = 0; bar < bars; ++bar)
        for (int i = 0; i < 8; ++i)
        {
            const juce::int64 at = (juce::int64) (bar * 16 + 2 * i) * samplesPerStep + 40;
            const int note = line[(i + (bar == 3 ? 3 : 0)) % 8];
            events.push_back ({ at, juce::MidiMessage::noteOn (1, note, (juce::uint8) 90) });
            events.push_back ({ at + samplesPerStep, juce::MidiMessage::noteOff (1, note) });
        }
    std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.time < b.time; });
    return events;
}

struct GoldenCase
{
    const char* name;
    int inputVoice, outputVoice;
    bool kit;
    std::int64_t grooveSeed;
    float variation;
    std::vector<std::pair<const char*, float>> settings;
};

std::ostream& operator<< (std::ostream& os, const GoldenCase& c)
{
    return os << c.name;
}

/** Plays the case and answers its text. */
std::string render (const GoldenCase& c)
{
    OlvantoAudioProcessor processor (std::vector<ModelInfo> {});
    EngineInspector engine { processor.engine };
    for (auto& kit : processor.drumKits)
        kit = DrumKit();

    const bool drumInputVoice = c.inputVoice == drumsVoice;
    const auto contexts = drumInputVoice ? drumInputContexts() : melodicInputContexts();
    const TokenMaker maker = c.outputVoice == drumsVoice ? TokenMaker (drumModelToken) : TokenMaker (pitchedToken);
    {
        const juce::ScopedLock lock (processor.modelLock);
        processor.currentModel = test::loadBytes (modelwriter::writeVersion1 (fixtureTrie (0x5eed, contexts, maker)));
        processor.currentModel->info.inputVoice = c.inputVoice;
        processor.currentModel->info.outputVoice = c.outputVoice;
        ++processor.modelGeneration;
    }
    if (c.kit)
    {
        std::vector<std::uint32_t> kitContexts { Model::startToken };
        for (std::uint32_t position = 0; position < 4; ++position)
            kitContexts.push_back (position << 22);
        const auto kitFile = modelwriter::writeKit (fixtureTrie (0x417, kitContexts, kitToken), 0);
        EXPECT_TRUE (loadDrumKitFromData (test::toBlock (kitFile), processor.drumKits[0]));
    }

    processor.setParameterPlainValue ("variation", c.variation);
    for (const auto& [id, value] : c.settings)
        processor.setParameterPlainValue (id, value);
    processor.grooveSeed = c.grooveSeed;

    test::BlockDriver driver (processor, 48000.0, blockSize);
    driver.setPlaying (true);

    std::ostringstream text;
    text << "# " << c.name << ": groove seed " << c.grooveSeed << ", variation " << c.variation << "\n";
    const auto input = drumInputVoice ? drumInput() : bassInput();
    size_t nextInput = 0;
    int lastStep = -1;
    const juce::int64 total = (juce::int64) bars * 16 * samplesPerStep;
    for (juce::int64 done = 0; done < total; done += blockSize)
    {
        std::vector<test::MidiEvent> blockInput;
        while (nextInput < input.size() && input[nextInput].time < done + blockSize)
        {
            blockInput.push_back ({ (int) (input[nextInput].time - done), input[nextInput].message });
            ++nextInput;
        }
        for (const auto& e : driver.process (blockSize, blockInput))
            if (e.message.isNoteOnOrOff())
                text << "note " << done + e.sample << (e.message.isNoteOn() ? " on " : " off ")
                     << e.message.getChannel() << " " << e.message.getNoteNumber() << "\n";

        const int step = processor.currentStep.load();
        if (step != lastStep && step >= 0)
        {
            lastStep = step;
            const auto& record = engine.keepBars.barStep (step % 16);
            if (record.hasToken)
                text << "step " << step << " token 0x" << std::hex << record.token << std::dec << "\n";
            else if (record.hasContent)
                text << "step " << step << " none\n";
        }
    }
    driver.setPlaying (false);
    for (const auto& e : driver.process (blockSize))
        if (e.message.isNoteOnOrOff())
            text << "note " << total + e.sample << (e.message.isNoteOn() ? " on " : " off ") << e.message.getChannel()
                 << " " << e.message.getNoteNumber() << "\n";
    return text.str();
}

juce::File goldenFile (const GoldenCase& c)
{
    return juce::File (OLVANTO_GOLDEN_DIR).getChildFile (juce::String (c.name) + ".txt");
}

class GoldenRender : public ::testing::TestWithParam<GoldenCase>
{
};

const GoldenCase goldenCases[] = {
    { "drums_bass_variation_03", drumsVoice, bassVoice, false, 42, 0.3f, { { "minnote", 28 }, { "maxnote", 52 } } },
    { "drums_bass_variation_0", drumsVoice, bassVoice, false, 42, 0.0f, { { "minnote", 28 }, { "maxnote", 52 } } },
    { "drums_bass_variation_1",
      drumsVoice,
      bassVoice,
      false,
      20261226,
      1.0f,
      { { "topp", 0.8f }, { "temperature", 1.5f } } },
    { "drums_melody_repeat", drumsVoice, melodyVoice, false, 7, 0.6f, { { "repeat", 0.5f }, { "continuity", 0.5f } } },
    { "drums_drums_model", drumsVoice, drumsVoice, false, 42, 0.3f, { { "fourfloor", 1 }, { "density", 0.8f } } },
    { "drums_drums_kit", drumsVoice, drumsVoice, true, 42, 0.3f, { { "barboundary", 0 }, { "lock", 0.5f } } },
    { "bass_melody_chords",
      bassVoice,
      melodyVoice,
      false,
      42,
      0.3f,
      { { "maxpoly", 3 }, { "scalemode", 2 }, { "keepbars", 1 } } },
    { "bass_fx_c_minor",
      bassVoice,
      fxVoice,
      false,
      -99,
      0.0f,
      { { "scale", 1 }, { "maxpoly", 2 }, { "chordhold", 0 } } },
};
} // namespace

TEST_P (GoldenRender, MatchesTheStoredRender)
{
    const auto& c = GetParam();
    const auto rendered = render (c);
    const auto file = goldenFile (c);

    if (juce::SystemStats::getEnvironmentVariable ("OLVANTO_UPDATE_GOLDEN", {}).isNotEmpty())
    {
        ASSERT_TRUE (file.replaceWithText (rendered, false, false, "\n"));
        return;
    }

    ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName()
                                      << " is missing; OLVANTO_UPDATE_GOLDEN=1 writes it (see the top of this file)";
    const auto stored = file.loadFileAsString().toStdString();
    ASSERT_EQ (render (c), rendered) << "the same seed rendered twice differs";
    if (stored == rendered)
        return;

    // The first line that differs says where the render departs.
    std::istringstream a (stored), b (rendered);
    std::string expectedLine, actualLine;
    for (int line = 1;; ++line)
    {
        const bool moreExpected = (bool) std::getline (a, expectedLine);
        const bool moreActual = (bool) std::getline (b, actualLine);
        if (! moreExpected && ! moreActual)
            break;
        if (! moreExpected || ! moreActual || expectedLine != actualLine)
        {
            FAIL() << file.getFileName() << " line " << line << ": expected \""
                   << (moreExpected ? expectedLine : "<end>") << "\", rendered \""
                   << (moreActual ? actualLine : "<end>") << "\"";
        }
    }
}

INSTANTIATE_TEST_SUITE_P (SeededGrooves, GoldenRender, ::testing::ValuesIn (goldenCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
