// The built deliverables come with the models and kits built from the project's corpus, and offer them.
#include "tests/support/Deliverables.h"
#include "tools/host/PluginHost.h"

#include <gtest/gtest.h>

namespace
{
using olvanto::test::Deliverable;
using olvanto::test::deliverables;

/** The models folder beside a deliverable's code (inside a VST3 bundle). */
juce::File modelsFolderOf (const juce::File& deliverable)
{
    // A plain file is the module itself, while a directory is a bundle whose code lies deeper. A
    // bundle X.vst3 gives X.vst3/Contents/x86_64-linux/X.so, and so the folder X_Models beside
    // that X.so.
    auto module = deliverable;
    if (deliverable.isDirectory())
        module = deliverable.getChildFile ("Contents/x86_64-linux")
                     .getChildFile (deliverable.getFileNameWithoutExtension() + ".so");
    return module.getParentDirectory().getChildFile (module.getFileNameWithoutExtension() + "_Models");
}

juce::StringArray binFilesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.bin"))
        names.add (file.getFileName());
    // A folder search promises no order, so both lists are sorted the same way, by case as well,
    // before they are compared as a whole.
    names.sort (false);
    return names;
}
} // namespace

class HostedShippedModelsTest : public ::testing::TestWithParam<Deliverable>
{
};

TEST_P (HostedShippedModelsTest, TheModelsAndKitsLieBesideThePluginCode)
{
    const juce::File built { OLVANTO_SHIPPED_MODELS_DIR };
    const auto laid = modelsFolderOf (juce::File (GetParam().path));
    ASSERT_TRUE (laid.isDirectory()) << laid.getFullPathName();

    const auto names = binFilesIn (built);
    EXPECT_EQ (names.size(), 11) << "eight models and three kits";
    // Whole lists are compared, so a file missing beside the plug-in fails here and so does an
    // extra .bin file.
    EXPECT_EQ (binFilesIn (laid), names);
    for (const auto& name : names)
        EXPECT_TRUE (laid.getChildFile (name).hasIdenticalContentTo (built.getChildFile (name))) << name;
    for (const char* kit : { "kit_general.bin", "kit_house.bin", "kit_breaks.bin" })
        EXPECT_TRUE (names.contains (kit)) << kit;
}

TEST_P (HostedShippedModelsTest, TheModelChoicesAreTheShippedModels)
{
    juce::String error;
    auto plugin = olvanto::host::loadPlugin (juce::File (GetParam().path), 48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;

    // The names hold the UTF-8 bytes of an arrow, so they go through fromUTF8. A plain
    // juce::String constructor expects ASCII.
    const char* const expected[] = {
        "Drums \xe2\x86\x92 Bass",  "Drums \xe2\x86\x92 FX",    "Drums \xe2\x86\x92 Melody", "Bass \xe2\x86\x92 Drums",
        "Bass \xe2\x86\x92 Melody", "Melody \xe2\x86\x92 Bass", "Melody \xe2\x86\x92 Drums", "Melody \xe2\x86\x92 FX",
    };
    auto* model = plugin->getParameters()[0];
    // The choices are read through parameter 0, so its name is checked before anything is
    // concluded from its texts.
    ASSERT_EQ (model->getName (100), "Model");
    EXPECT_EQ (model->getCurrentValueAsText(), juce::String::fromUTF8 (expected[0])) << "the first is chosen";
    const int count = (int) std::size (expected);
    for (int i = 0; i < count; ++i)
    {
        // Parameter values run from 0 to 1, so eight choices lie 1/7 apart: choice 3 is set as
        // 3/7, about 0.43, and the last as exactly 1. An extra choice at the end would answer 1
        // with another text and fail.
        model->setValue ((float) i / (float) (count - 1));
        EXPECT_EQ (model->getCurrentValueAsText(), juce::String::fromUTF8 (expected[i])) << "choice " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (BothFormats, HostedShippedModelsTest, ::testing::ValuesIn (deliverables),
                          [] (const auto& testInfo) { return std::string (testInfo.param.format); });
