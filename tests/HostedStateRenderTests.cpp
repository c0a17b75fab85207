// A state saved through a built plug-in brings its performance back: restored into a fresh instance, the
// same input is answered with the same notes. (Velocities come from a stream no state holds.)
#include "tests/support/Deliverables.h"
#include "tests/support/RenderedNotes.h"
#include "tests/support/ScratchFolder.h"
#include "tools/host/Render.h"

#include <gtest/gtest.h>

#ifdef OLVANTO_SHIPPED_MODELS_DIR

using olvanto::test::Deliverable;
using olvanto::test::deliverables;
using olvanto::test::renderedNotesOf;

namespace
{
class HostedStateRenderTest : public ::testing::TestWithParam<Deliverable>
{
protected:
    olvanto::host::RenderRequest request (const char* output) const
    {
        // Model, seed, parameters and state files keep their defaults here, so each test sets just
        // what it is about and all renders hear the same song.
        olvanto::host::RenderRequest r;
        r.plugin = juce::File (GetParam().path);
        r.input = juce::File (OLVANTO_SHIPPED_MODELS_DIR)
                      .getSiblingFile ("corpus")
                      .getChildFile ("songs")
                      .getChildFile ("breaks_03_drums.mid");
        r.output = folder.getChildFile (output);
        return r;
    }

    const olvanto::test::ScratchFolder scratch;
    // Refers into scratch and must stay declared after it, because members are initialised in the
    // order of their declaration.
    const juce::File& folder = scratch.folder;
};
} // namespace

TEST_P (HostedStateRenderTest, ARestoredStateAnswersTheSameInputWithTheSameNotes)
{
    auto original = request ("original.mid");
    original.model = juce::String::fromUTF8 ("Drums \xe2\x86\x92 Melody");
    original.parameters = { { "maxpoly", 3.0 }, { "variation", 0.0 }, { "minnote", 55.0 } };
    original.seed = 424242;
    original.saveState = folder.getChildFile ("performance.state");
    const auto first = olvanto::host::render (original);
    ASSERT_TRUE (first.succeeded) << first.error;
    // Two empty note lists would compare equal further down, so the first render has to have
    // played something.
    ASSERT_FALSE (renderedNotesOf (first.output).empty());

    auto restored = request ("restored.mid");
    // Neither model, seed nor parameters are set on this request. What matches the first render
    // must therefore come out of the state file.
    restored.restoreState = original.saveState;
    const auto second = olvanto::host::render (restored);
    ASSERT_TRUE (second.succeeded) << second.error;
    EXPECT_EQ (second.model, first.model);
    EXPECT_EQ (second.seed, first.seed);
    EXPECT_EQ (renderedNotesOf (second.output), renderedNotesOf (first.output));

    // The counterpart: same input and model, but no state, seed or parameters. If these notes
    // matched too, the equality above would say nothing about the state.
    auto fresh = request ("fresh.mid");
    fresh.model = original.model;
    const auto third = olvanto::host::render (fresh);
    ASSERT_TRUE (third.succeeded) << third.error;
    EXPECT_NE (renderedNotesOf (third.output), renderedNotesOf (first.output))
        << "without the state, another performance";
}

TEST_P (HostedStateRenderTest, AMissingStateFileFailsTheRender)
{
    auto r = request ("out.mid");
    r.restoreState = folder.getChildFile ("nowhere.state");
    const auto outcome = olvanto::host::render (r);
    EXPECT_FALSE (outcome.succeeded);
    EXPECT_TRUE (outcome.error.isNotEmpty());
    // A failed render must leave no output file behind that could be taken for a result.
    EXPECT_FALSE (r.output.exists());
}

INSTANTIATE_TEST_SUITE_P (BothFormats, HostedStateRenderTest, ::testing::ValuesIn (deliverables),
                          [] (const auto& testInfo) { return std::string (testInfo.param.format); });

#endif
