/*
 * Connects the plug-in's page to the processor: page calls come in through native functions,
 * parameters run through relays and attachments, and live notes and scale changes go out as
 * events. Construction order carries the design: createWebOptions builds the relays while the web
 * view is being constructed, and createAttachments then binds them to the parameters. Afterwards a
 * timer and the transport's change messages both lead to pushLiveView, which compares the
 * processor's state with what was last sent. Events sent to a hidden view are lost, so
 * missedWhileHidden records the loss and the timer makes it good.
 */
#include "editor/OlvantoAudioProcessorEditor.h"

#include "editor/LiveView.h"
#include "editor/NativeFunctions.h"
#include "editor/PageResources.h"
#include "processor/parameters/ParameterTable.h"
#include "processor/shell/OlvantoAudioProcessor.h"
#include "web/native/BaseOptions.h"
#include "web/native/FileDragToHost.h"
#include "web/native/HostKeyForwarding.h"
#include "web/native/NativeResult.h"
#include "web/themes/PageRewriting.h"
#include "web/native/ParameterDefaults.h"
#include "web/native/SaveDialog.h"
#include "web/settings/Settings.h"
#include "web/themes/ThemeFileServing.h"
#include "web/themes/ThemeFunctions.h"
#include "web/themes/ThemeWindowSize.h"

#include <limits>

// The position in each of these arrays is the link between a parameter and its relay:
// createWebOptions creates relays in this order and createAttachments pairs them by index.
const std::array<const char*, 36> OlvantoAudioProcessorEditor::sliderParameterIds =
    ParameterTable::relayParameterIds<RelayKind::slider>();
const std::array<const char*, 6> OlvantoAudioProcessorEditor::toggleParameterIds =
    ParameterTable::relayParameterIds<RelayKind::toggle>();
const std::array<const char*, 5> OlvantoAudioProcessorEditor::comboBoxParameterIds =
    ParameterTable::relayParameterIds<RelayKind::comboBox>();

namespace
{
using Arguments = juce::Array<juce::var>;
using Completion = vorn::webview::NativeFunctionCompletion;

constexpr const char* nothingToExport = "Nothing to export yet: play the transport first";
constexpr const char* notWritten = "Could not write the MIDI file to the temporary folder";
constexpr const char* dragFailed = "The MIDI file could not be dragged: ";

/** The variable through which an end-to-end test that hosts the built plug-in reaches its editor's page
    side: when it names a file, the editor's web view is built headless (no browser of its own, so the
    test's page is the only one reading the events) and its root is written to that file. */
constexpr const char* hostedTestRootVariable = "OLVANTO_EDITOR_ROOT_FILE";

/** Lives through the web view's construction: makes it headless when the test variable is set. */
struct HostedTestSeam
{
    HostedTestSeam()
    {
        if (juce::SystemStats::getEnvironmentVariable (hostedTestRootVariable, {}).isNotEmpty())
            seam.emplace();
    }

    // Hands the options through unchanged. Its use is that calling it on a temporary keeps the
    // temporary, and with it the headless scope, alive until the web view's initialiser has
    // finished.
    const vorn::webview::Options& pass (const vorn::webview::Options& options) const { return options; }

    std::optional<vorn::webview::WebBrowserComponent::ScopedHeadless> seam;
};

/** The exported file, when there is one to hand on. */
std::optional<juce::File> exportedFile (const juce::String& path)
{
    if (path.isEmpty())
        return std::nullopt;
    const juce::File file (path);
    // A path alone does not prove that the export was written, so the file itself is looked for.
    if (! file.existsAsFile())
        return std::nullopt;
    return file;
}

/** Why an export gave no file: there were no notes, or they could not be written. */
juce::var exportFailure (const OlvantoAudioProcessor& processor)
{
    // The range runs from the lowest to the highest double and so takes in every note position.
    // One generated note is enough to mean that writing failed, not that there was nothing to
    // write.
    const auto played = ! processor.generatedNotes
                              .getNotesInRange (std::numeric_limits<double>::lowest(),
                                                std::numeric_limits<double>::max())
                              .empty();
    return vorn::web::makeResult (false, played ? notWritten : nothingToExport);
}
} // namespace

// Builds the web view in the initialiser list, with options whose callbacks capture this. The
// members those options need, such as the relay vectors and the theme context, are declared before
// the view and so already exist. The body then binds the parameters, sizes the window and loads
// the page, and starts listening and the timer last, when everything their callbacks use is ready.
OlvantoAudioProcessorEditor::OlvantoAudioProcessorEditor (OlvantoAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner), processorRef (owner), webView (HostedTestSeam().pass (createWebOptions()))
{
    // A relative path is not written to, since juce::File expects an absolute one, but the view is
    // headless all the same: the seam asks just for a value that is not empty.
    if (const auto rootFile = juce::SystemStats::getEnvironmentVariable (hostedTestRootVariable, {});
        rootFile.isNotEmpty() && juce::File::isAbsolutePath (rootFile))
        juce::File (rootFile).replaceWithText (webView.getRootUrl());

    createAttachments();
    addAndMakeVisible (webView);

    juce::var expanded;
    // Without a stored "expandedView" the left side is false, the empty value is not looked at and
    // the window opens compact.
    applyViewSize (vorn::web::loadSetting (settingsName, "expandedView", expanded) && static_cast<bool> (expanded));

    webView.goToURL (webView.getResourceProviderRoot());
    processorRef.transportBroadcaster.addChangeListener (this);
    startTimer (timerPeriodMs);
}

// Ends both sources of callbacks before the members go. The members are then destroyed in reverse
// order of declaration: attachments, web view, relays.
OlvantoAudioProcessorEditor::~OlvantoAudioProcessorEditor()
{
    processorRef.transportBroadcaster.removeChangeListener (this);
    stopTimer();
}

// Collects what the web view needs to know before it exists. Each with-call returns the extended
// options, so its result has to be assigned back or the addition is lost. Meant to run once per
// editor: it appends to the relay vectors, and a second run would leave more relays than there are
// ids for createAttachments to index.
vorn::webview::Options OlvantoAudioProcessorEditor::createWebOptions()
{
    auto options = vorn::web::createBaseOptions ("Vorn Olvanto");

    // No change callback: choosing a theme only stores it; the page swaps its stylesheets itself and asks for
    // the window size again through "setExpandedView".
    options = vorn::web::withThemeFunctions (themeContext, options, {});

    options = options.withNativeFunction ("getProductInfo", [] (const Arguments&, Completion complete)
                                          { complete (NativeFunctions::getProductInfo()); });

    options = options.withResourceProvider ([this] (const juce::String& path) { return getResource (path); },
                                            vorn::webview::WebBrowserComponent::getResourceProviderRoot());

    // The callbacks capture this reference by reference, which binds them to the processor itself
    // and not to the local name, so they stay valid after this method returns.
    auto& audioProcessor = processorRef;
    options = options
                  .withNativeFunction ("initModels", [&audioProcessor] (const Arguments&, Completion complete)
                                       { complete (NativeFunctions::initModels (audioProcessor.modelList)); })
                  .withNativeFunction ("getParameterDefaults", [&audioProcessor] (const Arguments&, Completion complete)
                                       { complete (vorn::web::getParameterDefaults (audioProcessor)); })
                  .withNativeFunction ("openURL", [] (const Arguments& args, Completion complete)
                                       { complete (NativeFunctions::openURL (args)); })
                  .withNativeFunction ("saveSetting", [this] (const Arguments& args, Completion complete)
                                       { complete (NativeFunctions::saveSetting (settingsName, args)); })
                  .withNativeFunction ("loadSetting", [this] (const Arguments& args, Completion complete)
                                       { complete (NativeFunctions::loadSetting (settingsName, args)); })
                  .withNativeFunction ("exportAndDragMidi",
                                       [this] (const Arguments&, Completion complete) { exportAndDragMidi (complete); })
                  .withNativeFunction ("exportMIDI",
                                       [this] (const Arguments&, Completion complete) { exportMidi (complete); })
                  .withNativeFunction ("getScales", [] (const Arguments&, Completion complete)
                                       { complete (NativeFunctions::getScales()); })
                  .withNativeFunction ("getScale", [this] (const Arguments&, Completion complete)
                                       { complete (NativeFunctions::createScaleObject (processorRef)); })
                  .withNativeFunction ("setScale",
                                       [this] (const Arguments& args, Completion complete)
                                       {
                                           // One reading for both: a change found in between would
                                           // otherwise be counted as sent while the page never saw it.
                                           const auto taken = NativeFunctions::setScale (processorRef, args);
                                           // The page made this change itself: the timer must not echo it.
                                           lastScaleChangeCounter = taken.counter;
                                           complete (NativeFunctions::createScaleObject (taken));
                                       })
                  .withNativeFunction ("setExpandedView",
                                       [this] (const Arguments& args, Completion complete)
                                       {
                                           // A call without an argument means compact. This
                                           // resizes without storing anything: the choice for the
                                           // next editor is whatever the page saves under
                                           // "expandedView".
                                           applyViewSize (! args.isEmpty() && static_cast<bool> (args[0]));
                                           complete (true);
                                       })
                  .withNativeFunction ("getLiveView", [this] (const Arguments&, Completion complete)
                                       { complete (LiveView::createLiveViewObject (processorRef)); })
                  .withNativeFunction ("newGroove", [this] (const Arguments&, Completion complete)
                                       { complete (NativeFunctions::newGroove (processorRef)); })
                  .withNativeFunction ("setTextInputFocused",
                                       [] (const Arguments&, Completion complete) { complete (true); })
                  .withNativeFunction ("forwardKeyEvent",
                                       [this] (const Arguments& args, Completion complete)
                                       {
                                           complete (NativeFunctions::forwardKeyEvent (
                                               args, [this] (const juce::String& keyName, bool down)
                                               { vorn::web::forwardKeyToHost (*this, keyName, down); }));
                                       });

    // Each relay sits behind a unique_ptr, so its address holds while the vector grows. That
    // matters because the options already refer to the earlier relays.
    for (const auto* id : sliderParameterIds)
        options = options.withOptionsFrom (
            *sliderRelays.emplace_back (std::make_unique<vorn::webview::WebSliderRelay> (id)));
    for (const auto* id : toggleParameterIds)
        options = options.withOptionsFrom (
            *toggleRelays.emplace_back (std::make_unique<vorn::webview::WebToggleButtonRelay> (id)));
    for (const auto* id : comboBoxParameterIds)
        options = options.withOptionsFrom (
            *comboBoxRelays.emplace_back (std::make_unique<vorn::webview::WebComboBoxRelay> (id)));

    return options;
}

// Binds relay i to the parameter with id i, for each of the three kinds. It has to follow
// createWebOptions, since with empty relay vectors the loops would bind nothing. Each id must
// exist in the parameter tree, because the pointer found for it is dereferenced at once. The
// nullptr stands where an undo manager would go.
void OlvantoAudioProcessorEditor::createAttachments()
{
    auto& tree = processorRef.parameters;
    for (size_t i = 0; i < sliderRelays.size(); ++i)
        sliderAttachments.push_back (std::make_unique<vorn::webview::WebSliderParameterAttachment> (
            *tree.getParameter (sliderParameterIds[i]), *sliderRelays[i], nullptr));
    for (size_t i = 0; i < toggleRelays.size(); ++i)
        toggleAttachments.push_back (std::make_unique<vorn::webview::WebToggleButtonParameterAttachment> (
            *tree.getParameter (toggleParameterIds[i]), *toggleRelays[i], nullptr));
    for (size_t i = 0; i < comboBoxRelays.size(); ++i)
        comboBoxAttachments.push_back (std::make_unique<vorn::webview::WebComboBoxParameterAttachment> (
            *tree.getParameter (comboBoxParameterIds[i]), *comboBoxRelays[i], nullptr));
}

// Gives the window a black ground for whatever the web view has not drawn over.
void OlvantoAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

// Runs when applyViewSize changes the size, so the web view follows the window without a call of
// its own. The bounds are relative to the editor, hence the origin 0, 0.
void OlvantoAudioProcessorEditor::resized()
{
    webView.setBounds (0, 0, getWidth(), getHeight());
}

// Picks the built-in size first and lets the theme replace it: expanded starts from 1240 by 785,
// compact from 832 by 520. The theme is asked on each call, so a call after a theme change takes
// up the new theme's size.
void OlvantoAudioProcessorEditor::applyViewSize (bool expanded)
{
    const auto defaultSize = expanded ? vorn::web::WindowSize { expandedWidth, expandedHeight }
                                      : vorn::web::WindowSize { compactWidth, compactHeight };
    const auto size = vorn::web::getThemeWindowSize (themeContext, expanded, defaultSize);
    setBounds (getX(), getY(), size.width, size.height);
}

// Leaves the lookup to PageResources and supplies the two steps that depend on the theme. Both
// read themeContext at the time of the request, not a copy taken when the editor was built.
std::optional<vorn::webview::Resource> OlvantoAudioProcessorEditor::getResource (const juce::String& path) const
{
    return PageResources::getResource (
        path, [this] (const juce::String& page) { return vorn::web::applyThemeToHtml (themeContext, page); },
        [this] (const juce::String& fileName) { return vorn::web::serveThemeFile (themeContext, fileName); });
}

void OlvantoAudioProcessorEditor::timerCallback()
{
    // While the view is not showing, its events are dropped: once it shows again the page gets the current live
    // view and scale if any was missed meanwhile.
    const auto showing = webView.isShowing();
    // True on the first tick that finds the view showing again after a loss. It forces both
    // events, even if nothing has changed since the dropped ones.
    const auto resend = showing && missedWhileHidden;
    auto sent = pushLiveView (resend);

    // One reading: the event shows the scale of the change the counter counts.
    const auto scale = processorRef.publishedScale.load();
    // The counter is compared, not root and mask, so a scale changed and changed back between two
    // ticks is still sent. A change made through the page's own "setScale" has already moved
    // lastScaleChangeCounter and stays quiet here.
    if (resend || scale.counter != lastScaleChangeCounter)
    {
        lastScaleChangeCounter = scale.counter;
        webView.emitEventIfBrowserIsVisible ("scaleChanged", NativeFunctions::createScaleObject (scale));
        sent = true;
    }
    // What was sent while the view was not showing was dropped.
    missedWhileHidden = ! showing && (missedWhileHidden || sent);
}

// Sends at once on a transport change instead of waiting up to 33 ms for the next tick. A loss is
// only added to the flag here, not cleared: clearing belongs to timerCallback, which also sends
// the scale again.
void OlvantoAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    pushLiveView (true);
    missedWhileHidden = missedWhileHidden || ! webView.isShowing();
}

// Decides by comparing four values with those of the last event, then records them and sends. They
// are recorded even when the hidden view drops the event, so callers have to note the loss
// themselves.
bool OlvantoAudioProcessorEditor::pushLiveView (bool force)
{
    // The versions are read before the notes are gathered for the event. If a version moves in
    // between, it differs from the recorded one at the next check and the view is sent again.
    const auto outputVersion = processorRef.generatedNotes.version.load();
    const auto inputVersion = processorRef.inputNotes.version.load();
    const auto step = processorRef.currentStep.load();
    const auto windowStart = LiveView::getLiveWindowStart (step, processorRef.generatedNotes.lastPosition.load());
    // The step counted from the window's start: step 37 in the window starting at 32 gives 5.
    // Stopped is -1, so it cannot be confused with the window's first step, 0.
    const auto playing = step < 0 ? -1 : static_cast<int> (step - windowStart);

    // A new editor gets past this on its first check: window starts are multiples of 32, so the
    // initial -1 matches none of them.
    if (! force && outputVersion == lastOutputVersion && inputVersion == lastInputVersion
        && windowStart == lastWindowStart && playing == lastPlayingStep)
        return false;

    lastOutputVersion = outputVersion;
    lastInputVersion = inputVersion;
    lastWindowStart = windowStart;
    lastPlayingStep = playing;
    webView.emitEventIfBrowserIsVisible ("liveViewChanged", LiveView::createLiveViewObject (processorRef));
    return true;
}

// Writes the MIDI file first and starts the drag with its path. The completion is answered once on
// either way: at once when there is no file, otherwise from the drag's callback.
void OlvantoAudioProcessorEditor::exportAndDragMidi (const Completion& completion)
{
    const auto file = exportedFile (processorRef.exportMidiToTempFile());
    if (! file.has_value())
    {
        completion (exportFailure (processorRef));
        return;
    }

    // Answered once the display has begun the drag or refused it; the answer may come after the editor has
    // gone, so it holds nothing of the editor's.
    const auto path = file->getFullPathName();
    // Completion and path are captured by value because the callback can run after this method has
    // returned, when references to either would dangle.
    vorn::web::dragFileToHost (webView, path,
                               [completion, path] (const juce::String& error)
                               {
                                   if (error.isNotEmpty())
                                   {
                                       completion (vorn::web::makeResult (false, dragFailed + error));
                                       return;
                                   }
                                   auto answer = vorn::web::makeResult (true, {});
                                   answer.getDynamicObject()->setProperty ("filePath", path);
                                   completion (answer);
                               });
}

// Shares the export and its failure answers with exportAndDragMidi, then offers the temporary file
// for saving instead of dragging.
void OlvantoAudioProcessorEditor::exportMidi (const Completion& completion)
{
    const auto file = exportedFile (processorRef.exportMidiToTempFile());
    if (! file.has_value())
    {
        completion (exportFailure (processorRef));
        return;
    }

    // The chooser is kept in a member because a JUCE file chooser shown asynchronously must
    // outlive the call that opens it. The completion goes along, so the dialog's side gives the
    // answer.
    vorn::web::launchSaveDialog (fileChooser, *file, "Save MIDI File", "mid", completion);
}
