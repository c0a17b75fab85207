#include "tools/host/EditorSession.h"

#include "tools/host/PluginHost.h"
#include "tools/host/Render.h"
#include "tools/host/RenderPlayHead.h"
#include "tools/host/StandardMidiFile.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <cmath>

#include <unistd.h>

namespace olvanto::host
{
namespace
{
constexpr int beatsPerBar = 4;

EditorOutcome failure (juce::String error)
{
    EditorOutcome outcome;
    outcome.error = std::move (error);
    return outcome;
}

/** Plays the plug-in block by block at the pace of the clock, the input looped over its whole bars. */
class RealTimePlayer : private juce::Thread
{
public:
    RealTimePlayer (juce::AudioPluginInstance& pluginToPlay, juce::MidiMessageSequence inputToLoop,
                    const RenderTiming& timingToUse, bool playing)
        : juce::Thread ("olvanto-host audio"), plugin (pluginToPlay), input (std::move (inputToLoop)),
          timing (timingToUse), playHead (timing.sampleRate, timing.bpm)
    {
        playHead.playing = playing;
        const auto quarters = lengthInQuarters (input, timing.bpm, timing.sampleRate);
        const auto bars = juce::jmax (1.0, std::ceil (quarters / beatsPerBar));
        loopSamples = (juce::int64) std::llround (bars * beatsPerBar * timing.sampleRate * 60.0 / timing.bpm);
        plugin.setPlayHead (&playHead);
        startThread (juce::Thread::Priority::high);
    }

    ~RealTimePlayer() override
    {
        stopThread (2000);
        plugin.setPlayHead (nullptr);
    }

    int getBlocks() const noexcept { return blocks.load(); }
    int getNoteOns() const noexcept { return noteOns.load(); }

private:
    void run() override
    {
        const int channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
        juce::AudioBuffer<float> audio (channels, timing.blockSize);
        juce::MidiBuffer midi;
        const double blockMs = 1000.0 * timing.blockSize / timing.sampleRate;
        const auto start = juce::Time::getMillisecondCounterHiRes();

        for (juce::int64 block = 0; ! threadShouldExit(); ++block)
        {
            const auto due = start + (double) block * blockMs;
            const auto now = juce::Time::getMillisecondCounterHiRes();
            if (due > now)
                wait ((int) std::ceil (due - now));
            if (threadShouldExit())
                break;

            midi.clear();
            addInputFor (midi);
            audio.clear();
            plugin.processBlock (audio, midi);
            for (const auto metadata : midi)
                if (metadata.getMessage().isNoteOn())
                    ++noteOns;
            ++blocks;
            if (playHead.playing)
                playHead.timeInSamples += timing.blockSize;
        }
    }

    void addInputFor (juce::MidiBuffer& midi) const
    {
        if (! playHead.playing || input.getNumEvents() == 0 || loopSamples <= 0)
            return;
        const auto blockStart = playHead.timeInSamples;
        const auto loopStart = blockStart - blockStart % loopSamples;
        for (const auto* holder : input)
        {
            // The loop's next turn may begin inside this block.
            for (const auto offset : { loopStart, loopStart + loopSamples })
            {
                const auto time = offset + (juce::int64) holder->message.getTimeStamp();
                if (time >= blockStart && time < blockStart + timing.blockSize)
                    midi.addEvent (holder->message, (int) (time - blockStart));
            }
        }
    }

    juce::AudioPluginInstance& plugin;
    const juce::MidiMessageSequence input;
    const RenderTiming timing;
    RenderPlayHead playHead;
    juce::int64 loopSamples = 0;
    std::atomic<int> blocks { 0 };
    std::atomic<int> noteOns { 0 };
};

/** A plain top-level window around the plug-in's editor, sized by the editor. */
class EditorWindow : public juce::DocumentWindow
{
public:
    explicit EditorWindow (juce::AudioProcessorEditor* editor)
        : juce::DocumentWindow ("olvanto-host editor", juce::Colours::black, 0, true)
    {
        setUsingNativeTitleBar (true);
        setContentOwned (editor, true);
        setTopLeftPosition (40, 40);
        setVisible (true);
    }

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
        census.children += juce::StringArray::fromTokens (task.getChildFile ("children").loadFileAsString(), " \n", "").size();
    const auto statm = juce::StringArray::fromTokens (juce::File ("/proc/self/statm").loadFileAsString(), " ", "");
    census.residentKiB = statm.size() > 1 ? statm[1].getLargeIntValue() * (::sysconf (_SC_PAGESIZE) / 1024) : 0;
    return census;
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
    const auto clipped = area.getIntersection ({ 0, 0, DisplayWidth (display, screen), DisplayHeight (display, screen) });
    XImage* shot = clipped.isEmpty() ? nullptr
                                     : XGetImage (display, RootWindow (display, screen), clipped.getX(), clipped.getY(),
                                                  (unsigned) clipped.getWidth(), (unsigned) clipped.getHeight(),
                                                  AllPlanes, ZPixmap);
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
            const auto pixel = XGetPixel (shot, x, y);
            picture.setPixelAt (x, y, juce::Colour ((juce::uint8) ((pixel & shot->red_mask) >> 16),
                                                    (juce::uint8) ((pixel & shot->green_mask) >> 8),
                                                    (juce::uint8) (pixel & shot->blue_mask)));
        }
    }
    XDestroyImage (shot);
    XCloseDisplay (display);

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
    if (! (request.seconds > 0.0 && request.seconds <= 3600.0))
        return failure ("the time the editor stays open must be more than 0 and at most 3600 seconds");
    if (request.cycles < 1 || request.cycles > 10000)
        return failure ("the editor must be opened 1 to 10000 times");

    juce::String error;
    juce::MidiFile inputFile;
    if (request.input && ! readMidiFile (*request.input, inputFile, error))
        return failure (error);

    RenderTiming timing;
    timing.sampleRate = request.sampleRate;
    timing.blockSize = request.blockSize;
    timing.bpm = chooseTempo (request.bpm, request.input ? &inputFile : nullptr);
    juce::MidiMessageSequence input;
    if (request.input)
        input = eventsInSamples (inputFile, timing.bpm, timing.sampleRate);

    auto plugin = loadPlugin (request.plugin, timing.sampleRate, timing.blockSize, error);
    if (plugin == nullptr)
        return failure (error);
    deliverPendingMessages();
    if (! applyPluginSettings (*plugin, request.model, request.parameters, request.seed, timing, error))
        return failure (error);

    EditorOutcome outcome;
    RealTimePlayer player (*plugin, input, timing, request.play);
    for (int cycle = 0; cycle < request.cycles; ++cycle)
    {
        auto* editor = plugin->createEditorIfNeeded();
        if (editor == nullptr)
            return failure ("the plug-in has no editor");

        {
            // The window owns the editor and deletes it when it goes, as a host closing the window does.
            EditorWindow window (editor);
            runMessageLoopFor ((int) std::lround (request.seconds * 1000.0));

            outcome.width = editor->getWidth();
            outcome.height = editor->getHeight();
            if (request.picture && cycle == request.cycles - 1 && ! saveScreenPicture (*editor, *request.picture, error))
                return failure (error);
        }
        deliverPendingMessages();
        if (cycle == 0)
            outcome.afterFirst = ProcessCensus::take();
    }
    outcome.atEnd = ProcessCensus::take();
    outcome.blocksPlayed = player.getBlocks();
    outcome.noteOnsPlayed = player.getNoteOns();
    deliverPendingMessages();
    plugin->releaseResources();
    outcome.succeeded = true;
    return outcome;
}
} // namespace olvanto::host
