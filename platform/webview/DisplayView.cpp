/*
 * Hosts the display program's window and swaps it for a message and a restart button whenever the
 * program is not running. `start` creates the window and launches the process; a failure there and
 * a later `displayEnded` both go through `showProblem`, which removes the window again. The wanted
 * URL outlives each run, so a restart brings back the same page. Drag requests wait in a queue
 * that the program's answers empty from the front.
 */
#include "platform/webview/DisplayView.h"

namespace vorn::webview
{
namespace
{
constexpr int messageMargin = 32;
constexpr int buttonWidth = 220, buttonHeight = 32;
} // namespace

DisplayView::DisplayView (const juce::String& rootUrl, const juce::File& displayProgram)
    : root (rootUrl), program (displayProgram)
{
    addChildComponent (restartButton);
    restartButton.onClick = [this] { restart(); };
    start();
}

DisplayView::~DisplayView()
{
    // `stop` does not tell the listener, so the waiting drags have to be failed here.
    process.stop();
    failPendingDrags ("the editor closed");
}

void DisplayView::start()
{
    if (root.isEmpty())
    {
        showProblem ("the editor's page server could not start");
        return;
    }

    // The window must exist first, as its id is an argument of the program. The second argument,
    // false, keeps the plugged-in window from resizing this component.
    embedded = std::make_unique<juce::XEmbedComponent> (true, false);
    addAndMakeVisible (*embedded);
    embedded->setBounds (getLocalBounds());
    const auto error = process.start (program, root, embedded->getHostWindowID());
    if (error.isNotEmpty())
    {
        showProblem (error);
        return;
    }

    problem.clear();
    restartButton.setVisible (false);
    if (currentUrl.isNotEmpty())
        process.send ("load " + currentUrl);
    repaint();
}

void DisplayView::restart()
{
    // Starting over a live program would replace the window it is plugged into.
    if (! process.isRunning())
        start();
}

void DisplayView::goToURL (const juce::String& url)
{
    // Kept even when `send` drops the line, because `start` sends it again.
    currentUrl = url;
    process.send ("load " + url);
}

void DisplayView::startFileDrag (const juce::File& file, DragOutcome outcome)
{
    if (! process.isRunning())
    {
        outcome ("the editor's display is not running");
        return;
    }
    pendingDrags.push_back (std::move (outcome));
    process.send ("drag " + juce::URL (file).toString (false));
}

void DisplayView::displayAnswered (const juce::String& line)
{
    if (line == "loaded")
    {
        ++pagesLoaded;
        return;
    }
    // Without a waiting request there is nobody to tell, so a stray drag answer is ignored.
    if (pendingDrags.empty())
        return;

    // Taken off the queue before it is called, so an outcome that asks for another drag finds the
    // queue in order.
    auto outcome = std::move (pendingDrags.front());
    pendingDrags.pop_front();
    if (line == "drag-started")
        outcome ({});
    else
        outcome (line.fromFirstOccurrenceOf ("drag-failed", false, false).trim());
}

void DisplayView::displayEnded (const juce::String& reason)
{
    failPendingDrags ("the editor's display ended");
    showProblem (reason);
}

void DisplayView::failPendingDrags (const juce::String& error)
{
    // The queue is emptied before any outcome runs, so a request added by one of them is not
    // failed in this loop.
    auto drags = std::move (pendingDrags);
    pendingDrags.clear();
    for (auto& outcome : drags)
        outcome (error);
}

void DisplayView::showProblem (const juce::String& reason)
{
    problem = "The editor's page cannot be shown: " + reason + ".";
    embedded.reset(); // its window would go on showing what the program last drew
    restartButton.setVisible (true);
    // The bounds have not changed, but the button may not have been placed yet.
    resized();
    repaint();
}

void DisplayView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1b1d21));
    if (problem.isEmpty())
        return;

    // At 600 by 400 the text area is 536 by 272 from y = 32: the problem sits at the bottom of the
    // upper 136, the help starts 12 below it, and the text ends at 304, 32 above the button.
    auto area = getLocalBounds().reduced (messageMargin);
    area.removeFromBottom (buttonHeight + messageMargin);
    const juce::String help = "The page is shown by the display program beside the plug-in's code, which needs "
                              "WebKitGTK with GTK 3.\nInstall the package "
                              + juce::String (neededPackage)
                              + ", then start the display again.\nThe plug-in plays without it.";

    g.setColour (juce::Colours::white);
    g.setFont (18.0f);
    g.drawFittedText (problem, area.removeFromTop (area.getHeight() / 2), juce::Justification::bottomLeft, 4);
    g.setColour (juce::Colours::lightgrey);
    g.setFont (15.0f);
    g.drawFittedText (help, area.withTrimmedTop (12), juce::Justification::topLeft, 5);
}

void DisplayView::resized()
{
    if (embedded != nullptr)
        embedded->setBounds (getLocalBounds());
    restartButton.setBounds (messageMargin, getHeight() - messageMargin - buttonHeight, buttonWidth, buttonHeight);
}
} // namespace vorn::webview
