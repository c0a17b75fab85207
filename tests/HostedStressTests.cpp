// Each built plug-in, with its shipped models, played as a busy host plays it (see tools/host/Stress.h).
#include "tests/support/Deliverables.h"
#include "tools/host/PluginHost.h"
#include "tools/host/Stress.h"

#include <gtest/gtest.h>

namespace
{
using olvanto::test::Deliverable;
using olvanto::test::deliverables;

class HostedStressTest : public ::testing::TestWithParam<Deliverable>
{
};
} // namespace

TEST_P (HostedStressTest, SurvivesOddBlocksRatesLoopsAutomationModelChangesAndRestoresWithCleanMidi)
{
    juce::String error;
    auto plugin = olvanto::host::loadPlugin (juce::File (GetParam().path), 48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;

    olvanto::host::StressOptions options;
    options.blocks = 1200;
    options.seed = 20261221;
    const auto report = olvanto::host::stressPlugin (*plugin, options);

    // Each fault becomes a failure of its own that does not end the test, so one run reports all
    // of them.
    for (const auto& fault : report.faults)
        ADD_FAILURE() << fault;
    // The lower bounds prove that the run exercised something, since a plug-in that was never
    // stopped or never played could report no faults either.
    EXPECT_GT (report.stops, 6);
    EXPECT_GT (report.noteOns, 0) << "the plug-in played";
    // The sum passes when either kind of event happened, so it does not show that both did.
    EXPECT_GT (report.stateRoundTrips + report.modelChanges, 0);
}

INSTANTIATE_TEST_SUITE_P (BothFormats, HostedStressTest, ::testing::ValuesIn (deliverables),
                          [] (const auto& testInfo) { return std::string (testInfo.param.format); });
