/*
 * Drives the processor's handling of model and drum kit files with small files written to a
 * temporary folder. A selection by index loads a file from the model list, replaces the current
 * model and raises a generation counter; a failed one leaves both as they were. The parameter
 * listener makes the same selection and then sets the voice's default parameters, unless a restore
 * is pending. The current model is shared with the audio side under modelLock, which a reader only
 * tries to take. Kits are loaded from a folder into three fixed places, and a file that fails
 * leaves its place empty.
 */
#include "processor/shell/OlvantoAudioProcessor.h"
#include "tests/support/ModelFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace olvanto;

namespace
{
// One child of the root, the start token, with a single entry. Tests pass different entry tokens
// so that the files differ, but tell the models apart by the output voice of their list entry.
modelwriter::Bytes smallModel (std::uint32_t entryToken)
{
    modelwriter::Node root;
    root.path ({ Model::startToken }).add (entryToken, 1.0f);
    return modelwriter::writeVersion1 (root);
}

// Each test gets a new fixture, so the model list starts under the test's control and the
// generation counts from 0. The folder is declared before the processor and is therefore destroyed
// after it.
class ModelSelectionTest : public ::testing::Test
{
protected:
    test::TemporaryFolder folder;
    OlvantoAudioProcessor processor;

    ModelInfo entry (const juce::String& name, const modelwriter::Bytes& bytes, int outputVoice)
    {
        ModelInfo info;
        info.file = folder.write (name, bytes).getFullPathName();
        info.inputVoice = drumsVoice;
        info.outputVoice = outputVoice;
        return info;
    }

    // Parameters store a value normalised to 0 to 1, so it is converted back to the plain range
    // before a test compares it with numbers such as 60 or 28. The id must name an existing
    // parameter.
    float value (const char* id)
    {
        auto* p = processor.parameters.getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    }
};
} // namespace

TEST_F (ModelSelectionTest, SelectingSwapsTheModelAndCountsTheGeneration)
{
    processor.modelList = { entry ("drums_bass.bin", smallModel (0x101), bassVoice),
                            entry ("drums_melody.bin", smallModel (0x102), melodyVoice) };
    EXPECT_EQ (processor.currentModel, nullptr);

    processor.selectModel (1);
    ASSERT_NE (processor.currentModel, nullptr);
    EXPECT_EQ (processor.currentModel->info.outputVoice, melodyVoice);
    EXPECT_EQ (processor.modelGeneration.load(), 1);

    processor.selectModel (0);
    EXPECT_EQ (processor.currentModel->info.outputVoice, bassVoice);
    EXPECT_EQ (processor.modelGeneration.load(), 2);
}

// Of the four indexes, -1, 2 and 99 lie outside the list of two, while 1 is a valid entry whose
// file has version 9 and does not load. The same pointer and a generation still at 1 show that
// nothing was swapped, not even for an equal model.
TEST_F (ModelSelectionTest, OutOfRangeIndexOrUnloadableFileKeepsTheCurrentModel)
{
    processor.modelList = { entry ("drums_bass.bin", smallModel (0x101), bassVoice),
                            entry ("drums_fx.bin", { 'V', 'N', 'O', 'L', 9, 0, 0, 0 }, fxVoice) };
    processor.selectModel (0);
    const auto* model = processor.currentModel.get();

    for (int index : { -1, 1, 2, 99 })
    {
        processor.selectModel (index);
        EXPECT_EQ (processor.currentModel.get(), model) << index;
        EXPECT_EQ (processor.modelGeneration.load(), 1) << index;
    }
}

TEST_F (ModelSelectionTest, ListenerAppliesDefaultsUnlessARestoreMadeTheChoice)
{
    processor.modelList = { entry ("drums_bass.bin", smallModel (0x101), bassVoice) };

    // Set before the callback to a value other than the bass default of 28, so that a default
    // applied by mistake would show.
    processor.setParameterPlainValue ("minnote", 60.0f);
    processor.pendingRestoredModelIndex = 0;
    processor.modelListenerCallback();
    EXPECT_NE (processor.currentModel, nullptr);
    EXPECT_EQ (value ("minnote"), 60.0f) << "restored settings survive";
    // The mark holds for one callback. It must be back at -1 here, or the next choice would be
    // taken for a restore as well and keep the 60.
    EXPECT_EQ (processor.pendingRestoredModelIndex.load(), -1);

    processor.modelListenerCallback();
    EXPECT_EQ (value ("minnote"), 28.0f) << "a later choice applies the bass defaults";
}

TEST_F (ModelSelectionTest, ListenerAppliesDefaultsEvenWhenTheFileDoesNotLoad)
{
    processor.modelList = { entry ("drums_fx.bin", { 1, 2, 3 }, fxVoice) };
    // The defaults follow the output voice in the list entry, so they can be applied although no
    // model exists to ask.
    processor.modelListenerCallback();
    EXPECT_EQ (processor.currentModel, nullptr);
    EXPECT_EQ (value ("maxpoly"), 3.0f);
}

TEST_F (ModelSelectionTest, ConcurrentSwapsNeverMakeTheAudioSideWait)
{
    processor.modelList = { entry ("drums_bass.bin", smallModel (0x101), bassVoice),
                            entry ("drums_melody.bin", smallModel (0x102), melodyVoice) };
    // Gives the reader a model to find from the start. It also counts as one generation, which the
    // sum at the end includes.
    processor.selectModel (0);

    std::atomic<bool> done { false };
    std::atomic<int> blocksWithModel { 0 };
    std::thread audio (
        [&]
        {
            while (! done)
            {
                // Stands in for an audio block: if a swap holds the lock, this round is given up
                // instead of waiting. The model is read only while the lock is held, since a swap
                // could otherwise replace it in the middle of the read.
                const juce::ScopedTryLock lock (processor.modelLock);
                if (lock.isLocked() && processor.currentModel != nullptr)
                {
                    const int voice = processor.currentModel->info.outputVoice;
                    EXPECT_TRUE (voice == bassVoice || voice == melodyVoice);
                    ++blocksWithModel;
                }
            }
        });

    // At least 200 swaps, and on until the reader has seen a model (it may start late).
    int swaps = 0;
    // The limit of 100000 ends the loop if the reader never gets the lock, so the test then fails
    // at its last check instead of hanging. The first pass selects index 0 again, and the expected
    // total of swaps + 1 means that choosing the current model counts too.
    while (swaps < 200 || (blocksWithModel == 0 && swaps < 100000))
        processor.selectModel (swaps++ % 2);
    // Must come before the join, because the reader runs until it sees this flag.
    done = true;
    audio.join();

    EXPECT_EQ (processor.modelGeneration.load(), swaps + 1);
    EXPECT_GT (blocksWithModel.load(), 0);
}

//==============================================================================
TEST (DrumKits, EachKitLoadsFromItsFileAndABadFileLeavesItEmpty)
{
    test::TemporaryFolder folder;
    modelwriter::Node root;
    root.path ({ Model::startToken }).add (0x5, 1.0f);

    // A kit has a 12 byte header, the root's head at 12 and its child at 20 with one entry, 36
    // bytes in all. Without the last four, the entry keeps its weight but loses its token.
    auto truncated = modelwriter::writeKit (root, 0);
    truncated.resize (truncated.size() - 4);
    auto damaged = modelwriter::writeKit (root, 0);
    // The child's token word follows its sibling distance, at 20 + 4 = 24. A count of 63 needs 504
    // bytes of entries where the file has 8.
    modelwriter::patchU32 (damaged, 24, Model::startToken | (63u << 26)); // 63 entries past the end

    struct Case
    {
        const char* name;
        modelwriter::Bytes general, house, breaks;
        // In the order of the kits: general, house, breaks.
        bool loaded[3];
    };
    const Case cases[] = {
        { "all good",
          modelwriter::writeKit (root, 0),
          modelwriter::writeKit (root, 1),
          modelwriter::writeKit (root, 0),
          { true, true, true } },
        { "wrong magic",
          { 'D', 'G', 'T', '1', 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
          modelwriter::writeKit (root, 0, 3),
          modelwriter::writeKit (root, 0),
          { false, false, true } },
        { "short and damaged", { 'D', 'G', 'T', '2', 4, 0, 0, 0 }, truncated, damaged, { false, false, false } },
    };

    for (const auto& c : cases)
    {
        // Removes the files of the case before, so that a kit cannot load from what that case left
        // behind.
        folder.folder.deleteRecursively();
        folder.write ("kit_general.bin", c.general);
        folder.write ("KIT_HOUSE.BIN", c.house); // the name is matched ignoring case
        folder.write ("kit_breaks.bin", c.breaks);

        OlvantoAudioProcessor processor;
        processor.loadDrumKits (folder.folder);
        ASSERT_EQ (processor.drumKits.size(), 3u);
        for (int k = 0; k < 3; ++k)
        {
            const auto& kit = processor.drumKits[(size_t) k];
            EXPECT_EQ (kit.payload != nullptr, c.loaded[k]) << c.name << " kit " << k;
            // Payload and data go together: a kit that was rejected must not keep the bytes it
            // read.
            EXPECT_EQ (kit.data.isEmpty(), ! c.loaded[k]) << c.name << " kit " << k;
        }
        // The flag comes from the third header word, which the first case writes as 1 for house
        // and 0 for general. It is checked just for kits that loaded.
        if (c.loaded[1])
        {
            EXPECT_TRUE (processor.drumKits[1].foldsVelocity) << c.name;
        }
        if (c.loaded[0])
        {
            EXPECT_FALSE (processor.drumKits[0].foldsVelocity) << c.name;
        }
    }
}

TEST (DrumKits, AMissingFolderLeavesAllKitsEmpty)
{
    OlvantoAudioProcessor processor;
    processor.loadDrumKits (juce::File ("/nonexistent/olvanto_Models"));
    // The three places exist even when nothing was found, so code may index a kit without checking
    // the size first, but has to test its payload.
    ASSERT_EQ (processor.drumKits.size(), 3u);
    for (const auto& kit : processor.drumKits)
        EXPECT_EQ (kit.payload, nullptr);
}
