// Saved states that must come back as they were saved: a model file name the platform reads differently
// from other platforms, a state accepted near the size limit, and first restores on two host threads at once.
#include "processor/models/ModelCatalog.h"
#include "processor/shell/OlvantoAudioProcessor.h"
#include "processor/state/PluginState.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/StateBlobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using namespace olvanto;
using olvanto::test::blobOfText;
using olvanto::test::currentModelFileName;
using olvanto::test::restoreState;
using olvanto::test::saveState;
using olvanto::test::startOnlyModelFile;

namespace
{
float value (OlvantoAudioProcessor& processor, const juce::String& id)
{
    auto* parameter = processor.parameters.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

class StateRestoreFaultsTest : public ::testing::Test
{
protected:
    test::TemporaryFolder folder;

    std::vector<ModelInfo> catalog (const juce::String& subfolder, std::initializer_list<const char*> names)
    {
        for (const auto* name : names)
            folder.write (subfolder + "/" + name, startOnlyModelFile (0x101));
        return scanModelFolder (folder.folder.getChildFile (subfolder));
    }
};
} // namespace

//==============================================================================
TEST_F (StateRestoreFaultsTest, ABackslashIsPartOfTheSavedModelFileName)
{
    // Two models whose names share the text after their backslash; the next catalog holds one more before them.
    OlvantoAudioProcessor saved { catalog ("two", { "drums_bass_a\\b.bin", "melody_fx_c\\b.bin" }) };
    saved.setParameterPlainValue ("model", 1.0f);
    ASSERT_EQ (currentModelFileName (saved), "melody_fx_c\\b.bin");
    const auto blob = saveState (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("modelFile"), "melody_fx_c\\b.bin");

    OlvantoAudioProcessor restored { catalog ("three",
                                              { "drums_bass_a\\b.bin", "drums_fx.bin", "melody_fx_c\\b.bin" }) };
    restoreState (restored, blob);
    EXPECT_EQ (juce::roundToInt (value (restored, "model")), 2);
    EXPECT_EQ (currentModelFileName (restored), "melody_fx_c\\b.bin");
}

TEST_F (StateRestoreFaultsTest, AStateAcceptedNearTheSizeLimitRestoresAfterItIsSavedAgain)
{
    // Parameters this plug-in does not have, with ids the framework's writer escapes (each "é" grows from two
    // bytes to "&#233;"), fill the state up to just below the limit.
    std::string text (R"(<Olvanto stateVersion="3"><PARAM id="maxpoly" value="5"/>)");
    std::string padding;
    for (int i = 0; i < 100; ++i)
        padding += "\xc3\xa9";
    for (int i = 0; text.size() < (size_t) maxStateBlobBytes - 1000; ++i)
        text += "<PARAM id=\"" + padding + std::to_string (i) + "\" value=\"1\"/>";
    text += "</Olvanto>";
    const auto nearLimit = blobOfText (juce::String::fromUTF8 (text.data(), (int) text.size()));
    ASSERT_LE (nearLimit.getSize(), (size_t) maxStateBlobBytes);

    OlvantoAudioProcessor first { catalog ("one", { "drums_bass.bin" }) };
    restoreState (first, nearLimit);
    ASSERT_EQ (value (first, "maxpoly"), 5.0f) << "the state is accepted";

    const auto savedAgain = saveState (first);
    EXPECT_LE (savedAgain.getSize(), (size_t) maxStateBlobBytes);
    OlvantoAudioProcessor second { catalog ("one", {}) };
    restoreState (second, savedAgain);
    EXPECT_EQ (value (second, "maxpoly"), 5.0f) << "what was saved reads back";
    EXPECT_EQ (saveState (second), savedAgain);
}

/** Runs work on two threads that start it at the same moment. */
template <typename Work>
void onTwoThreadsAtOnce (Work work)
{
    std::atomic<int> ready { 0 };
    auto start = [&]
    {
        ++ready;
        while (ready.load() < 2)
            std::this_thread::yield();
        work();
    };
    std::thread a (start);
    std::thread b (start);
    a.join();
    b.join();
}

TEST_F (StateRestoreFaultsTest, ConcurrentFirstWeakReferencesToAFreshProcessor)
{
    // What a restore off the message thread takes before it posts its last step; the first two at once must
    // not race to create what they share (ThreadSanitizer tells when they do).
    const auto models = catalog ("one", { "drums_bass.bin" });
    for (int round = 0; round < 20; ++round)
    {
        OlvantoAudioProcessor processor { models };
        onTwoThreadsAtOnce ([&]
                            { EXPECT_EQ (juce::WeakReference<OlvantoAudioProcessor> (&processor).get(), &processor); });
    }
}

TEST_F (StateRestoreFaultsTest, ConcurrentFirstRestoresOnTwoHostThreads)
{
    // Two first restores at once, each on a host thread: the model and the settings come back, and the
    // restore's pending mark is cleared.
    const auto models = catalog ("two", { "drums_bass.bin", "bass_melody.bin" });
    juce::MemoryBlock blob;
    {
        OlvantoAudioProcessor saved { models };
        saved.setParameterPlainValue ("model", 1.0f);
        saved.setParameterPlainValue ("maxpoly", 6.0f);
        blob = saveState (saved);
    }

    for (int round = 0; round < 20; ++round)
    {
        OlvantoAudioProcessor processor { models };
        onTwoThreadsAtOnce ([&] { restoreState (processor, blob); });

        pumpMessages();
        EXPECT_EQ (processor.pendingRestoredModelIndex.load(), -1) << round;
        EXPECT_EQ (currentModelFileName (processor), "bass_melody.bin") << round;
        EXPECT_EQ (value (processor, "maxpoly"), 6.0f) << round;
    }
}
