/*
 * Checks which parameter values the processor writes when a model's defaults are applied, and
 * which ones it leaves alone. The tests first move parameters away from the expected values, then
 * pass a hand-made model entry to applyModelDefaults and read the plain values back. No model file
 * is needed, because the entry carries all that the defaults depend on.
 */
#include "processor/shell/OlvantoAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Google Test builds a new fixture for each test, so parameter changes carry over between calls
// within a test but not from one test to the next.
class ModelDefaultsTest : public ::testing::Test
{
protected:
    OlvantoAudioProcessor processor;

    // The parameter stores a value from 0 to 1, which is converted back to its own range here. The
    // id must exist, as the pointer is used unchecked.
    float value (const char* id)
    {
        auto* p = processor.parameters.getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    }

    // The input voice is always drums, so differences between results come from the output voice
    // and the tag.
    static ModelInfo entry (int outputVoice, bool fourOnTheFloor = false)
    {
        ModelInfo info;
        info.inputVoice = drumsVoice;
        info.outputVoice = outputVoice;
        info.fourOnTheFloor = fourOnTheFloor;
        return info;
    }
};
} // namespace

TEST_F (ModelDefaultsTest, PitchedVoicesGetTheirRangeVoicesDurationsAndVelocities)
{
    struct Row
    {
        int voice;
        float minnote, maxnote, maxpoly, minduration, maxduration, lo, mid, hi;
    };
    const Row rows[] = {
        { bassVoice, 28, 52, 1, 1, 8, 80, 100, 120 },
        { melodyVoice, 60, 84, 1, 1, 8, 70, 95, 115 },
        { fxVoice, 48, 84, 3, 2, 16, 60, 85, 105 },
    };
    for (const auto& r : rows)
    {
        // Density and norest are moved away from their defaults in each round, since the previous
        // round has already reset them on the same processor.
        processor.setParameterPlainValue ("density", 0.25f);
        processor.setParameterPlainValue ("norest", 1.0f);
        processor.applyModelDefaults (entry (r.voice));
        EXPECT_EQ (value ("minnote"), r.minnote) << r.voice;
        EXPECT_EQ (value ("maxnote"), r.maxnote) << r.voice;
        EXPECT_EQ (value ("maxpoly"), r.maxpoly) << r.voice;
        EXPECT_EQ (value ("minduration"), r.minduration) << r.voice;
        EXPECT_EQ (value ("maxduration"), r.maxduration) << r.voice;
        EXPECT_EQ (value ("velocitylo"), r.lo) << r.voice;
        EXPECT_EQ (value ("velocitymid"), r.mid) << r.voice;
        EXPECT_EQ (value ("velocityhi"), r.hi) << r.voice;
        EXPECT_EQ (value ("density"), 1.0f) << r.voice;
        EXPECT_EQ (value ("norest"), 0.0f) << r.voice;
    }
}

TEST_F (ModelDefaultsTest, DrumsResetTheirNotesAndFollowTheFourOnTheFloorTag)
{
    processor.setParameterPlainValue ("notebd", 40.0f);
    processor.setParameterPlainValue ("minnote", 10.0f);

    processor.applyModelDefaults (entry (drumsVoice, true));
    EXPECT_EQ (value ("notebd"), 36.0f);
    EXPECT_EQ (value ("notecb"), 56.0f);
    EXPECT_EQ (value ("fourfloor"), 1.0f);
    EXPECT_EQ (value ("velocitymid"), 105.0f);
    EXPECT_EQ (value ("minnote"), 10.0f) << "drums leave the note range alone";

    // The flag is still 1 from the call before, so this shows that an untagged drums model clears
    // it.
    processor.applyModelDefaults (entry (drumsVoice, false));
    EXPECT_EQ (value ("fourfloor"), 0.0f);
}

TEST_F (ModelDefaultsTest, PitchedModelsLeaveTheDrumNotesAsTheUserSetThem)
{
    processor.setParameterPlainValue ("notesd", 40.0f);
    processor.setParameterPlainValue ("fourfloor", 1.0f);
    // This entry has no four-on-the-floor tag, yet fourfloor stays 1: the tag is applied only for
    // drums.
    processor.applyModelDefaults (entry (melodyVoice));
    EXPECT_EQ (value ("notesd"), 40.0f);
    EXPECT_EQ (value ("fourfloor"), 1.0f);
}

TEST_F (ModelDefaultsTest, AnUnknownVoiceWritesOnlyDensityAndNoRest)
{
    processor.setParameterPlainValue ("minnote", 10.0f);
    processor.setParameterPlainValue ("density", 0.5f);
    // Voice 7 matches none of the known voices, so minnote keeps its 10 while density still goes
    // from 0.5 to 1.
    processor.applyModelDefaults (entry (7));
    EXPECT_EQ (value ("minnote"), 10.0f);
    EXPECT_EQ (value ("density"), 1.0f);
}

TEST_F (ModelDefaultsTest, PlainValuesAreSnappedAndUnknownIdsIgnored)
{
    // 0.123 lands on the nearest step, 0.12, and 99 is limited to the maximum of 10. The last call
    // has nothing to read back; it only has to return normally.
    processor.setParameterPlainValue ("temperature", 0.123f);
    EXPECT_NEAR (value ("temperature"), 0.12f, 1e-6f);
    processor.setParameterPlainValue ("maxpoly", 99.0f);
    EXPECT_EQ (value ("maxpoly"), 10.0f);
    processor.setParameterPlainValue ("nosuchparameter", 1.0f);
}
