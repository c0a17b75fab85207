/*
 * Runs one timed editor session on a plug-in and reports what it saw. runEditorSession checks the
 * request, reads the MIDI input, loads the plug-in and applies the settings, then starts a player
 * and opens and closes the editor once per cycle while pumping the message loop. With an X display
 * the editor sits in a window, without one it lives unshown. The process is counted after the
 * first cycle and again at the end. A step that fails returns at once with an outcome that carries
 * an error and no success flag.
 */
#include "tools/host/EditorSession.h"

#include "tools/host/PluginHost.h"
#include "tools/host/RealTimePlayer.h"
#include "tools/host/Render.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cmath>

#include <unistd.h>

namespace olvanto::host
{
namespace
{
EditorOutcome failure (juce::String error)
{
    EditorOutcome outcome;
    outcome.error = std::move (error);
    return outcome;
}

/** A plain top-level window around the plug-in's editor, sized by the editor. */
class EditorWindow : public juce::DocumentWindow
{
public:
    explicit EditorWindow (juce::AudioProcessorEditor* editor)
        : juce::DocumentWindow ("olvanto-host editor", juce::Colours::black, 0, true)
    {
        setUsingNativeTitleBar (true);
        // The window takes ownership of the editor, and the second argument makes it follow the
        // editor's size.
        setContentOwned (editor, true);
        setTopLeftPosition (40, 40);
        setVisible (true);
    }

    // Does nothing, so a click cannot end the cycle early: the window goes when its scope in
    // runEditorSession ends, and the editor's size is still read after the message loop.
    void closeButtonPressed() override {}
};
/** The entries of a folder of /proc, or the words of one of its files. */
int countFolderEntries (const char* path)
{
    return juce::File (path).getNumberOfChildFiles (juce::File::findFilesAndDirectories);
}
} // namespace

ProcessCensus ProcessCensus::take()
{
    ProcessCensus census;
    census.threads = countFolderEntries ("/proc/self/task");
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        census.children +=
            juce::StringArray::fromTokens (task.getChildFile ("children").loadFileAsString(), " \n", "").size();
    const auto statm = juce::StringArray::fromTokens (juce::File ("/proc/self/statm").loadFileAsString(), " ", "");
    // The second field of statm is the resident size in pages. With 4096-byte pages, 2500 pages
    // give 2500 * 4 = 10000 KiB; a file that could not be read gives 0.
    census.residentKiB = statm.size() > 1 ? statm[1].getLargeIntValue() * (::sysconf (_SC_PAGESIZE) / 1024) : 0;
    return census;
}

// Opens a connection and closes it again, because a DISPLAY that is set does not prove that a
// server answers. An empty DISPLAY counts as unset.
bool canConnectToDisplay()
{
    const auto* name = std::getenv ("DISPLAY");
    auto* display = XOpenDisplay (name != nullptr && *name != '\0' ? name : ":0.0");
    if (display == nullptr)
        return false;
    XCloseDisplay (display);
    return true;
}

bool saveScreenPicture (juce::Component& component, const juce::File& file, juce::String& error)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        error = "no display to take a picture from";
        return false;
    }

    const auto area = component.getScreenBounds();
    const auto screen = DefaultScreen (display);
    // XGetImage fails for an area that reaches past the root window, so the off-screen part is cut
    // away. An editor 1900 wide at x = 40 on a 1920 wide screen gives a picture 1880 wide.
    const auto clipped = area.getIntersection (
        { 0, 0, DisplayWidth (display, screen), DisplayHeight (display, screen) });
    XImage* shot = clipped.isEmpty()
                       ? nullptr
                       : XGetImage (display, RootWindow (display, screen), clipped.getX(), clipped.getY(),
                                    (unsigned) clipped.getWidth(), (unsigned) clipped.getHeight(), AllPlanes, ZPixmap);
    if (shot == nullptr)
    {
        XCloseDisplay (display);
        error = "the window is not on the screen";
        return false;
    }

    juce::Image picture (juce::Image::RGB, clipped.getWidth(), clipped.getHeight(), false);
    for (int y = 0; y < clipped.getHeight(); ++y)
    {
        for (int x = 0; x < clipped.getWidth(); ++x)
        {
            // The shifts fit a visual with red in bits 16 to 23, green in 8 to 15 and blue in 0 to
            // 7: pixel 0x336699 becomes 51, 102, 153.
            const auto pixel = XGetPixel (shot, x, y);
            picture.setPixelAt (x, y,
                                juce::Colour ((juce::uint8) ((pixel & shot->red_mask) >> 16),
                                              (juce::uint8) ((pixel & shot->green_mask) >> 8),
                                              (juce::uint8) (pixel & shot->blue_mask)));
        }
    }
    XDestroyImage (shot);
    XCloseDisplay (display);

    // A FileOutputStream on an existing file writes after its old content, so the old file has to
    // go first.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    if (! stream.openedOk() || ! png.writeImageToStream (picture, stream))
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }
    return true;
}

EditorOutcome runEditorSession (const EditorRequest& request)
{
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (! (request.seconds > 0.0 && request.seconds <= 3600.0))
        return failure ("the time the editor stays open must be more than 0 and at most 3600 seconds");
    if (request.cycles < 1 || request.cycles > 10000)
        return failure ("the editor must be opened 1 to 10000 times");

    juce::String error;
    RenderTiming timing;
    juce::MidiMessageSequence input;
    if (! readTimedInput (request.input, request.sampleRate, request.blockSize, request.bpm, timing, input, error))
        return failure (error);

    auto plugin = loadPlugin (request.plugin, timing.sampleRate, timing.blockSize, error);
    if (plugin == nullptr)
        return failure (error);
    // Lets what the plug-in posted while loading arrive before the settings are applied.
    deliverPendingMessages();
    if (! applyPluginSettings (*plugin, request.model, request.parameters, request.seed, timing, error))
        return failure (error);

    // The framework's window code needs an X server; it connects to ":0.0" when DISPLAY is unset.
    const bool hasScreen = canConnectToDisplay();
    EditorOutcome outcome;
    // Declared after the plug-in, the input and the timing it is given, so that on each return
    // path it is destroyed before them.
    RealTimePlayer player (*plugin, input, timing, request.play);
    for (int cycle = 0; cycle < request.cycles; ++cycle)
    {
        auto* editor = plugin->createEditorIfNeeded();
        if (editor == nullptr)
            return failure ("the plug-in has no editor");

        if (! hasScreen)
        {
            // Nowhere to show a window: the editor lives as it would behind a closed one.
            std::unique_ptr<juce::AudioProcessorEditor> owned (editor);
            // The limit of 3600 seconds keeps this at 3600000 ms at most, well inside an int.
            runMessageLoopFor ((int) std::lround (request.seconds * 1000.0));
            outcome.width = editor->getWidth();
            outcome.height = editor->getHeight();
            if (request.picture && cycle == request.cycles - 1)
                return failure ("no display to take a picture from");
        }
        else
        {
            // The window owns the editor and deletes it when it goes, as a host closing the window does.
            EditorWindow window (editor);
            runMessageLoopFor ((int) std::lround (request.seconds * 1000.0));

            // Read inside this scope, since the editor is deleted together with the window.
            outcome.width = editor->getWidth();
            outcome.height = editor->getHeight();
            if (request.picture && cycle == request.cycles - 1
                && ! saveScreenPicture (*editor, *request.picture, error))
                return failure (error);
        }
        // Delivers what closing the editor posted, so that the count below sees the process after
        // that work.
        deliverPendingMessages();
        if (cycle == 0)
            outcome.afterFirst = ProcessCensus::take();
    }
    // Taken while the plug-in and the player still exist, as the first count was, so the two can
    // be compared.
    outcome.atEnd = ProcessCensus::take();
    outcome.blocksPlayed = player.getBlocks();
    outcome.noteOnsPlayed = player.getNoteOns();
    deliverPendingMessages();
    plugin->releaseResources();
    outcome.succeeded = true;
    return outcome;
}
} // namespace olvanto::host
