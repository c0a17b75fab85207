// Every shipped model answers a song of the corpus through each built plug-in: a non-empty answer on the
// model's channel, every note-on closed, the same notes again for the same groove seed and other notes for
// another seed. (Velocities come from a stream no seed controls, so the comparisons leave them out.)
#include "tests/support/Deliverables.h"
#include "tests/support/RenderedNotes.h"
#include "tests/support/ScratchFolder.h"
#include "tools/host/HostedParameters.h"
#include "tools/host/PluginHost.h"
#include "tools/host/Render.h"

#include <gtest/gtest.h>

#include <map>

#ifdef OLVANTO_SHIPPED_MODELS_DIR

using olvanto::test::Deliverable;
using olvanto::test::deliverables;
using olvanto::test::renderedNotesOf;

namespace
{
const juce::File corpusSongs = juce::File (OLVANTO_SHIPPED_MODELS_DIR).getSiblingFile ("corpus").getChildFile ("songs");

/** The song part a model listens to, by the first word of its display name ("Drums → Bass"). */
juce::File inputSongFor (const juce::String& modelName)
{
    const auto voice = modelName.upToFirstOccurrenceOf (" ", false, false).toLowerCase();
    return corpusSongs.getChildFile ("house_01_" + voice + ".mid");
}

class HostedShippedRenderTest : public ::testing::TestWithParam<Deliverable>
{
protected:
    olvanto::host::RenderOutcome render (const juce::String& model, juce::int64 seed)
    {
        olvanto::host::RenderRequest request;
        request.plugin = juce::File (GetParam().path);
        request.input = inputSongFor (model);
        request.output = scratch.folder.getChildFile (juce::String (seed) + ".mid");
        request.model = model;
        request.seed = seed;
        return olvanto::host::render (request);
    }

    const olvanto::test::ScratchFolder scratch;
};
} // namespace

TEST_P (HostedShippedRenderTest, EveryShippedModelAnswersWithClosedNotesOnItsChannelReproducibly)
{
    juce::String error;
    auto plugin = olvanto::host::loadPlugin (juce::File (GetParam().path), 48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;
    const auto models = olvanto::host::modelChoicesOf (*plugin);
    plugin.reset();
    ASSERT_GE (models.size(), 8) << models.joinIntoString (", ");

    for (const auto& model : models)
    {
        SCOPED_TRACE (model.toStdString());
        ASSERT_TRUE (inputSongFor (model).existsAsFile()) << inputSongFor (model).getFullPathName();
        const bool drumOutput = model.fromFirstOccurrenceOf (" ", false, false).contains ("Drums");

        const auto first = render (model, 1234);
        ASSERT_TRUE (first.succeeded) << first.error;
        const auto notes = renderedNotesOf (first.output);
        ASSERT_FALSE (notes.empty()) << "the model answered";

        std::map<std::pair<int, int>, int> sounding;
        for (const auto& [time, channel, note, on] : notes)
        {
            EXPECT_EQ (channel, drumOutput ? 10 : 1) << "at sample " << time;
            EXPECT_TRUE (note >= 0 && note <= 127);
            auto& count = sounding[{ channel, note }];
            count += on ? 1 : -1;
            EXPECT_GE (count, 0) << "a note-off without its note-on, note " << note << " at sample " << time;
        }
        for (const auto& [key, count] : sounding)
            EXPECT_EQ (count, 0) << "note " << key.second << " on channel " << key.first << " never ends";

        const auto again = render (model, 1234);
        ASSERT_TRUE (again.succeeded) << again.error;
        EXPECT_EQ (renderedNotesOf (again.output), notes) << "the same seed plays the same notes";

        const auto other = render (model, 98765);
        ASSERT_TRUE (other.succeeded) << other.error;
        EXPECT_NE (renderedNotesOf (other.output), notes) << "another seed plays other notes";
    }
}

INSTANTIATE_TEST_SUITE_P (BothFormats, HostedShippedRenderTest, ::testing::ValuesIn (deliverables),
                          [] (const auto& testInfo) { return std::string (testInfo.param.format); });

#endif
