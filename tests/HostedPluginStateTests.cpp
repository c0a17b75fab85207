// A state saved through a built deliverable comes back in a fresh instance, through the same or the other format.
#include "tests/support/CopiedDeliverable.h"
#include "tests/support/Deliverables.h"
#include "tests/support/MessagePump.h"
#include "tools/host/PluginHost.h"
#include "tools/host/PluginState.h"
#include "tools/modelwriter/ModelWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace olvanto::modelwriter;

namespace
{
using olvanto::test::CopiedDeliverable;
using olvanto::test::Deliverable;
using olvanto::test::deliverables;

struct StateTrip
{
    Deliverable saveWith, restoreInto;
};

void PrintTo (const StateTrip& trip, std::ostream* os)
{
    *os << trip.saveWith.format << " to " << trip.restoreInto.format;
}

constexpr StateTrip trips[] = {
    { deliverables[0], deliverables[0] },
    { deliverables[1], deliverables[1] },
    { deliverables[0], deliverables[1] },
    { deliverables[1], deliverables[0] },
};

/** A deliverable copied beside a models folder of three models, loaded. */
class LoadedCopy
{
public:
    explicit LoadedCopy (const Deliverable& deliverable) : copy (juce::File (deliverable.path))
    {
        const auto models = copy.modelsFolder();
        models.createDirectory();
        Node trie;
        trie.path ({ 0x1000000 }).add (0x101, 1.0f);
        for (const auto* name : { "melody_drums_4otf_lakh.bin", "drums_bass.bin", "bass_melody.bin" })
            writeFile (models.getChildFile (name).getFullPathName().toStdString(), writeVersion1 (trie));

        juce::String error;
        plugin = olvanto::host::loadPlugin (copy.plugin, 48000.0, 512, error);
        EXPECT_NE (plugin, nullptr) << error;
    }

    CopiedDeliverable copy;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

/** The text a host shows for each of the fifty parameters, cut as the VST2 wrapper cuts it so formats compare. */
juce::StringArray shownValues (juce::AudioPluginInstance& plugin)
{
    juce::StringArray texts;
    for (int i = 0; i < 50; ++i)
    {
        auto text = plugin.getParameters()[i]->getCurrentValueAsText();
        while (text.getNumBytesAsUTF8() > 24)
            text = text.dropLastCharacters (1).trimEnd();
        texts.add (text);
    }
    return texts;
}

/** Waits until the plug-in has handled what the last changes set off. Under Linux the plug-in runs its own
    message thread, so to it the host's calls come from another thread and its parameter listeners run later,
    and a VST3 host hands parameter changes on from a timer: done when its state has read the same for a
    quarter of a second, which a timer delayed by a busy machine does not cut short. */
void settle (juce::AudioPluginInstance& plugin)
{
    auto last = olvanto::host::getOwnState (plugin);
    int unchanged = 0;
    for (int i = 0; i < 120 && unchanged < 5; ++i)
    {
        pumpMessagesFor (50);
        auto now = olvanto::host::getOwnState (plugin);
        unchanged = now == last ? unchanged + 1 : 0;
        last = std::move (now);
    }
    if (unchanged < 5)
        ADD_FAILURE() << "the plug-in's state did not settle";
}

juce::MemoryBlock fileBytes (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

/** The XML of a saved state, so that a difference shows as text. */
juce::String xmlTextOf (const juce::MemoryBlock& state)
{
    if (state.getSize() <= 9)
        return {};
    return juce::String::fromUTF8 (static_cast<const char*> (state.getData()) + 8, (int) state.getSize() - 9);
}
} // namespace

class HostedPluginStateTest : public ::testing::TestWithParam<StateTrip>
{
protected:
    const juce::File stateFile = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                     .getChildFile ("olvanto_state_" + juce::Uuid().toString() + ".bin");
    ~HostedPluginStateTest() override { stateFile.deleteFile(); }
};

TEST_P (HostedPluginStateTest, AFreshInstanceRestoresEveryParameterAndTheModel)
{
    LoadedCopy saving { GetParam().saveWith };
    ASSERT_NE (saving.plugin, nullptr);
    auto& params = saving.plugin->getParameters();
    ASSERT_GE (params.size(), 50);

    // The model first: its defaults land on other parameters, which then change.
    params[0]->setValue (1.0f);
    settle (*saving.plugin);
    for (int i = 1; i < 50; ++i)
        params[i]->setValue (params[i]->getValue() < 0.5f ? 0.77f : 0.23f);
    settle (*saving.plugin);

    juce::String error;
    ASSERT_TRUE (olvanto::host::savePluginState (*saving.plugin, stateFile, error)) << error;
    const auto saved = fileBytes (stateFile);
    ASSERT_EQ (juce::String (static_cast<const char*> (saved.getData()), 4), "VC2!");

    LoadedCopy restoring { GetParam().restoreInto };
    ASSERT_NE (restoring.plugin, nullptr);
    ASSERT_NE (shownValues (*restoring.plugin), shownValues (*saving.plugin)) << "a fresh instance shows other values";
    ASSERT_TRUE (olvanto::host::restorePluginState (*restoring.plugin, stateFile, error)) << error;
    settle (*restoring.plugin);

    EXPECT_EQ (shownValues (*restoring.plugin).joinIntoString (" | "),
               shownValues (*saving.plugin).joinIntoString (" | "));
    EXPECT_TRUE (shownValues (*restoring.plugin)[0].startsWith (juce::String::fromUTF8 ("Melody \xe2\x86\x92 Drums")));

    // Saved again, the restored instance gives the same state: the seed, the scale and the model file too.
    ASSERT_TRUE (olvanto::host::savePluginState (*restoring.plugin, stateFile, error)) << error;
    EXPECT_EQ (xmlTextOf (fileBytes (stateFile)), xmlTextOf (saved));
}

TEST_P (HostedPluginStateTest, AFileThatHoldsNoStateIsRefusedAndChangesNothing)
{
    LoadedCopy restoring { GetParam().restoreInto };
    ASSERT_NE (restoring.plugin, nullptr);
    const auto before = olvanto::host::getOwnState (*restoring.plugin);
    ASSERT_FALSE (before.isEmpty());

    juce::String error;
    EXPECT_FALSE (olvanto::host::restorePluginState (*restoring.plugin, stateFile, error));
    EXPECT_TRUE (error.contains ("cannot read")) << error;

    ASSERT_TRUE (stateFile.replaceWithText ("<Olvanto/>"));
    error = {};
    EXPECT_FALSE (olvanto::host::restorePluginState (*restoring.plugin, stateFile, error));
    EXPECT_TRUE (error.contains ("not a saved plug-in state")) << error;

    EXPECT_EQ (olvanto::host::getOwnState (*restoring.plugin), before);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPluginStateTest, ::testing::ValuesIn (trips),
                          [] (const auto& testInfo) {
                              return std::string (testInfo.param.saveWith.format) + "to"
                                     + testInfo.param.restoreInto.format;
                          });
