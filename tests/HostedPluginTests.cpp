// The built deliverables as a host sees them, loaded through the headless host's code.
#include "tests/support/CopiedDeliverable.h"
#include "tests/support/Deliverables.h"
#include "tools/host/PluginHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using olvanto::test::Deliverable;
using olvanto::test::deliverables;

/** A fresh instance of each deliverable, from a copy without models: the plug-in as it is before any
    model lies beside it. */
class HostedPluginTest : public ::testing::TestWithParam<Deliverable>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto plugin = olvanto::host::loadPlugin (copy.plugin, 48000.0, 512, error);
        EXPECT_NE (plugin, nullptr) << error;
        return plugin;
    }

    const olvanto::test::CopiedDeliverable copy { juce::File (GetParam().path) };
};

const char* const expectedParameterNames[] = {
    "Model",        "Velocity Low", "Velocity Mid", "Velocity High",  "Continuity",     "Duration Min",
    "Duration Max", "Chaos",        "Focus",        "Variation",      "Bar Boundary",   "Keep Bars",
    "Kit",          "Lock",         "Repeat",       "Note Range Min", "Note Range Max", "Density",
    "BD Threshold", "SD Threshold", "CH Threshold", "OH Threshold",   "PC1 Threshold",  "PC2 Threshold",
    "BD Note",      "SD Note",      "CH Note",      "OH Note",        "LT Note",        "MT Note",
    "HT Note",      "RS Note",      "CP Note",      "CB Note",        "CY Note",        "Voices",
    "Inversion",    "Hold",         "No Rest",      "Force 4/4",      "4/4 Style",      "Acid",
    "Every Bar",    "Bar Offset",   "Export Bars",  "Scale Mode",     "Learn Channel",  "Learn Mode",
    "Scale Root",   "Scale",
};
} // namespace

TEST_P (HostedPluginTest, HostSeesIdentityMidiAndNoAudio)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    const auto description = plugin->getPluginDescription();

    EXPECT_EQ (plugin->getName(), "Vorn Olvanto");
    EXPECT_EQ (description.manufacturerName, "Vorn");
    // VST2 carries the version as one number, which hosts show with four parts.
    const juce::String version (OLVANTO_PROJECT_VERSION);
    EXPECT_EQ (description.version, juce::String (GetParam().format) == "VST" ? version + ".0" : version);
    EXPECT_EQ (description.pluginFormatName, GetParam().format);
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_TRUE (plugin->producesMidi());
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 0);
    if (juce::String (GetParam().format) == "VST")
    {
        EXPECT_EQ (description.uniqueId, 0x6f6c7674); // "olvt"
    }
}

TEST_P (HostedPluginTest, HostSeesTheFiftyParametersWithFiniteDefaults)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    const auto& params = plugin->getParameters();
    ASSERT_GE (params.size(), 50);

    for (int i = 0; i < 50; ++i)
    {
        auto* p = params[i];
        EXPECT_EQ (p->getName (100), expectedParameterNames[i]) << "index " << i;
        EXPECT_TRUE (std::isfinite (p->getValue())) << expectedParameterNames[i];
        EXPECT_TRUE (std::isfinite (p->getDefaultValue())) << expectedParameterNames[i];
    }

    // VST2 has no default values and shows only the text of the current value: a fresh instance's
    // current values are its defaults.
    auto defaultText = [&] (int index) { return params[index]->getCurrentValueAsText(); };
    EXPECT_EQ (defaultText (0), "No models");
    EXPECT_EQ (defaultText (4), "90%");
    EXPECT_EQ (defaultText (7), "1.00");
    EXPECT_EQ (defaultText (15), "C2");
    EXPECT_EQ (defaultText (44), "4");
    EXPECT_EQ (defaultText (49), "Chromatic");

    // Beyond the fifty only what the VST3 wrapper adds: the bypass switch and hidden MIDI-CC proxies.
    for (int i = 50; i < params.size(); ++i)
        EXPECT_STREQ (GetParam().format, "VST3") << "extra parameter " << params[i]->getName (100);
}

INSTANTIATE_TEST_SUITE_P (BothFormats, HostedPluginTest, ::testing::ValuesIn (deliverables),
                          [] (const auto& testInfo) { return std::string (testInfo.param.format); });
