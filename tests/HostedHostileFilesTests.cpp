// A built plug-in whose models folder holds special files: named pipes and links to an endless device where
// a model and kits are expected. A host must still create it, neither hanging nor ending.
#include "tests/support/CopiedDeliverable.h"
#include "tests/support/Deliverables.h"
#include "tools/modelwriter/ModelWriter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace olvanto;

namespace
{
class HostedHostileFilesTest : public ::testing::TestWithParam<test::Deliverable>
{
};
} // namespace

TEST_P (HostedHostileFilesTest, APluginBesideSpecialFilesIsCreatedAsIfTheyWereBadFiles)
{
    test::CopiedDeliverable copy { juce::File (GetParam().path) };
    const auto models = copy.modelsFolder();
    ASSERT_TRUE (models.createDirectory());

    modelwriter::Node trie;
    trie.add (1, 1.0f).child (2).add (3, 0.5f);
    const auto write = [&] (const char* name, const modelwriter::Bytes& bytes) {
        ASSERT_TRUE (modelwriter::writeFile (models.getChildFile (name).getFullPathName().toStdString(), bytes))
            << name;
    };
    write ("melody_fx.bin", modelwriter::writeVersion1 (trie));
    write ("kit_breaks.bin", modelwriter::writeKit (trie, 0));

    // The pipe sorts first among the models, so the plug-in selects it as it is created.
    const auto path = [&] (const char* name) { return models.getChildFile (name).getFullPathName(); };
    const juce::StringArray fifos { path ("drums_bass.bin"), path ("kit_house.bin") };
    for (const auto& fifo : fifos)
        ASSERT_EQ (::mkfifo (fifo.toRawUTF8(), 0600), 0) << fifo;
    ASSERT_EQ (::symlink ("/dev/zero", path ("kit_general.bin").toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("/dev/zero", path ("bass_fx.bin").toRawUTF8()), 0);

    // Its output is not wanted (it would fill the pipe while the test waits): the exit code tells whether the
    // host could create the plug-in.
    juce::ChildProcess host;
    ASSERT_TRUE (host.start (juce::StringArray { OLVANTO_HOST_PATH, "describe", copy.plugin.getFullPathName() }, 0));
    if (! host.waitForProcessToFinish (60'000))
    {
        ADD_FAILURE() << "the host is held creating the plug-in";
        // A reader held on a pipe is released by its writing end; whatever else holds it, it is ended.
        for (const auto& fifo : fifos)
            if (const int writer = ::open (fifo.toRawUTF8(), O_WRONLY | O_NONBLOCK); writer >= 0)
                ::close (writer);
        if (! host.waitForProcessToFinish (10'000))
            host.kill();
        return;
    }
    EXPECT_EQ ((int) host.getExitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P (BothFormats, HostedHostileFilesTest, ::testing::ValuesIn (test::deliverables),
                          [] (const auto& testInfo) { return std::string (testInfo.param.format); });
