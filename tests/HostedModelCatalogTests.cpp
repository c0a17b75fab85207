// The built deliverables find their models folder beside their own code and list its models as the
// "model" choices.
#include "tests/support/CopiedDeliverable.h"
#include "tests/support/Deliverables.h"
#include "tools/host/PluginHost.h"
#include "tools/modelwriter/ModelWriter.h"

#include <gtest/gtest.h>

using namespace olvanto::modelwriter;

namespace
{
using olvanto::test::Deliverable;
using olvanto::test::deliverables;

using olvanto::test::CopiedDeliverable;
} // namespace

// Every test here runs once per entry of deliverables, whose path names the plug-in to copy and
// whose format picks what text to expect.
class HostedModelCatalogTest : public ::testing::TestWithParam<Deliverable>
{
};

TEST_P (HostedModelCatalogTest, ModelChoicesAreTheSortedModelsBesideThePluginCode)
{
    // The test works on a copy, so the models folder it creates lies beside the copied plug-in.
    CopiedDeliverable copy { juce::File (GetParam().path) };
    ASSERT_TRUE (copy.module().existsAsFile()) << copy.module().getFullPathName();

    // The folder is named after the module without its extension: a module Name.ext looks for
    // Name_Models in its own directory. The rule is spelled out here, so a change to the naming
    // shows as a failure.
    const auto models = copy.module().getParentDirectory().getChildFile (copy.module().getFileNameWithoutExtension()
                                                                         + "_Models");
    ASSERT_TRUE (models.createDirectory());
    Node trie;
    trie.add (1, 1.0f).child (2).add (3, 0.5f);
    Style acid;
    acid.name = "acid";
    auto write = [&] (const char* name, const Bytes& bytes)
    { ASSERT_TRUE (writeFile (models.getChildFile (name).getFullPathName().toStdString(), bytes)) << name; };
    // Five files give three choices: the kit and fx_guitar.bin must not be listed. The files cover
    // three layouts and an upper-case extension, and are written in another order than the one
    // expected.
    write ("melody_drums_4otf_lakh.bin", writeVersion2 (trie, { acid }));
    write ("drums_bass.bin", writeVersion1 (trie));
    write ("Bass_Melody.BIN", writeRaw (trie));
    write ("kit_general.bin", writeKit (trie, 0));
    write ("fx_guitar.bin", writeVersion1 (trie));

    juce::String error;
    auto plugin = olvanto::host::loadPlugin (copy.plugin, 48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;

    auto* model = plugin->getParameters()[0];
    ASSERT_EQ (model->getName (100), "Model");
    const char* const expected[] = {
        "Drums \xe2\x86\x92 Bass",
        "Bass \xe2\x86\x92 Melody",
        "Melody \xe2\x86\x92 Drums 4/4 \xc2\xb7 Lakh",
    };
    for (int i = 0; i < 3; ++i)
    {
        // The third name takes 28 bytes, as the arrow counts three and the dot two. Dropping
        // "Lakh" leaves 24 with a trailing space, which trimEnd removes too.
        auto shown = juce::String::fromUTF8 (expected[i]);
        // The framework's VST2 wrapper hands a host at most 24 bytes of a value's text.
        if (juce::String (GetParam().format) == "VST")
            while (shown.getNumBytesAsUTF8() > 24)
                shown = shown.dropLastCharacters (1).trimEnd();
        // Three choices spread over 0..1 lie at 0, 0.5 and 1. An extra choice would move these
        // positions and show as a wrong name.
        model->setValue (static_cast<float> (i) / 2.0f);
        EXPECT_EQ (model->getCurrentValueAsText(), shown) << "choice " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (BothFormats, HostedModelCatalogTest, ::testing::ValuesIn (deliverables),
                          [] (const auto& testInfo) { return std::string (testInfo.param.format); });
