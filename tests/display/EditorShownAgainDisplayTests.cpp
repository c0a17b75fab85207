// The editor in a window of its own: a web view drops its events while it is not showing, so the page of an
// editor that was hidden (minimised, another tab of the host) is given the current scale and a fresh live
// view as soon as it shows again, even when nothing changes after that.
#include "tests/support/EditorPage.h"

#include <gtest/gtest.h>

using olvanto::test::EditorPage;

namespace
{
class EditorShownAgain : public ::testing::Test
{
protected:
    EditorShownAgain()
    {
        page.editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        setShowing (true);
    }

    ~EditorShownAgain() override { page.editor->removeFromDesktop(); }

    void setShowing (bool showing)
    {
        page.editor->setVisible (showing);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return page.editor->getWebView().isShowing() == showing; }, 5000));
        // Ticks enough for the editor to see it.
        page.runTimerFor (150);
    }

    std::size_t count (const char* name) { return page.eventsNamed (name).size(); }

    EditorPage page;
};
} // namespace

TEST_F (EditorShownAgain, ThePageGetsTheCurrentScaleAndLiveViewWhenTheViewShowsAgain)
{
    const auto liveViews = count ("liveViewChanged");
    ASSERT_GE (liveViews, 1u);
    page.runTimerFor (150);
    ASSERT_EQ (count ("liveViewChanged"), liveViews) << "nothing changed while showing";

    setShowing (false);
    // Found on the audio side while hidden: a real view drops the event the timer sends for it.
    page.processor.publishedScale.publish (9, 0b101010110101);
    page.processor.transportBroadcaster.sendChangeMessage();
    page.runTimerFor (150);
    const auto scalesBefore = count ("scaleChanged");
    const auto liveViewsBefore = count ("liveViewChanged");

    setShowing (true);
    const auto scales = page.eventsNamed ("scaleChanged");
    ASSERT_EQ (scales.size(), scalesBefore + 1) << "the scale is sent again once showing";
    EXPECT_EQ (static_cast<int> (scales.back()["root"]), 9);
    EXPECT_EQ (static_cast<int> (scales.back()["mask"]), 0b101010110101);
    EXPECT_EQ (count ("liveViewChanged"), liveViewsBefore + 1) << "and the live view";

    page.runTimerFor (150);
    EXPECT_EQ (count ("scaleChanged"), scalesBefore + 1) << "once";
    EXPECT_EQ (count ("liveViewChanged"), liveViewsBefore + 1);
}

TEST_F (EditorShownAgain, AViewHiddenAndShownWhileNothingChangedGetsNothingMore)
{
    // A window manager can unmap and map a window as it takes it over: the page then missed nothing.
    page.runTimerFor (150);
    const auto scales = count ("scaleChanged");
    const auto liveViews = count ("liveViewChanged");

    setShowing (false);
    setShowing (true);
    page.runTimerFor (150);
    EXPECT_EQ (count ("scaleChanged"), scales);
    EXPECT_EQ (count ("liveViewChanged"), liveViews);
}
