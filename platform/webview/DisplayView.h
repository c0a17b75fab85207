#pragma once

#include "platform/webview/DisplayProcess.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <deque>
#include <functional>
#include <memory>

namespace vorn::webview
{
/** Shows a page through the display program: an X window of this component's own (XEmbed) into which the
    program plugs its window. When the program is missing, cannot start or dies, the component says so
    itself, with the reason, what to install, and a button that starts the program again.

    Message thread only. */
class DisplayView : public juce::Component, private DisplayProcess::Listener
{
public:
    /** Answers a drag request: empty when the drag began, else why it did not. */
    using DragOutcome = std::function<void (const juce::String& error)>;

    /** Starts the program for the page at `root` (a server's root address, ending in "/"). */
    DisplayView (const juce::String& root, const juce::File& program);
    ~DisplayView() override;

    /** Shows `url` (below the root), now or once the program runs again; nothing shows before the first. */
    void goToURL (const juce::String& url);

    /** Asks the program to drag `file` out of the window while a mouse button is held on the page. */
    void startFileDrag (const juce::File& file, DragOutcome outcome);

    /** Starts the program again after it ended or failed to start; nothing while it runs. */
    void restart();

    /** Why the page is not shown (the text of the message), or empty while the program runs. */
    juce::String getProblem() const { return problem; }

    /** The program's process, or 0 when it is not running. */
    int getProcessId() const noexcept { return process.getProcessId(); }

    /** How many times a page has finished loading in the program (any run). */
    int getPagesLoaded() const noexcept { return pagesLoaded; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** What the message asks the user to install for the page to show. */
    static constexpr const char* neededPackage = "libwebkit2gtk-4.0-37";

private:
    void start();
    void showProblem (const juce::String& reason);
    void failPendingDrags (const juce::String& error);
    void displayAnswered (const juce::String& line) override;
    void displayEnded (const juce::String& reason) override;

    const juce::String root;
    const juce::File program;
    juce::String currentUrl; // what the program is to show, shown again when it is started again
    juce::String problem;
    int pagesLoaded = 0;
    std::deque<DragOutcome> pendingDrags; // answered in order, as the program answers them

    // The window the program plugs into; a new one for each run, none while the message shows.
    std::unique_ptr<juce::XEmbedComponent> embedded;
    juce::TextButton restartButton { "Start the display again" };
    DisplayProcess process { *this }; // last: stopped before the window it is plugged into goes

    JUCE_DECLARE_NON_COPYABLE (DisplayView)
};
} // namespace vorn::webview
