#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <utility>
#include <vector>

namespace olvanto::host
{
/** Everything `olvanto-host editor` is asked to do. */
struct EditorRequest
{
    juce::File plugin;
    /** A Standard MIDI File played in a loop, in real time, while the editor is open; none plays nothing. */
    std::optional<juce::File> input;
    /** Unset: the input's first tempo, else 120. */
    std::optional<double> bpm;
    double sampleRate = 48000.0;
    int blockSize = 512;
    /** How long the window stays open, each time it opens. */
    double seconds = 5.0;
    /** How many times the window is opened and closed again, one after another. */
    int cycles = 1;
    /** Whether the transport runs while the window is open. */
    bool play = true;
    /** The model's display name; empty keeps the plug-in's first model. */
    juce::String model;
    std::vector<std::pair<juce::String, double>> parameters;
    std::optional<juce::int64> seed;
    /** Where to save a picture of the window (PNG) just before it closes. */
    std::optional<juce::File> picture;
};

/** What the process holds at one moment: its threads, its child processes and its resident memory. */
struct ProcessCensus
{
    int threads = 0;
    int children = 0;
    juce::int64 residentKiB = 0;

    /** Counts them now, from /proc. Any thread. */
    static ProcessCensus take();
};

/** What an editor session saw. */
struct EditorOutcome
{
    bool succeeded = false;
    juce::String error;
    /** The editor's size as it was when the picture was taken. */
    int width = 0;
    int height = 0;
    int blocksPlayed = 0;
    int noteOnsPlayed = 0;
    /** The process once the window has closed for the first time, and once it has closed for the last. */
    ProcessCensus afterFirst;
    ProcessCensus atEnd;
};

/** Loads the plug-in, applies the settings, opens its editor in a window of its own and keeps it open for
    the given time while a thread plays the plug-in in real time, as a host's audio thread would; then saves
    the picture and closes the window, as many times as asked, and closes everything. Needs a display.
    Message thread. */
EditorOutcome runEditorSession (const EditorRequest& request);

/** Saves what the screen shows of the component's area as a PNG file (the web view's own window
    included). Sets error and answers false without a display or when the file cannot be written. */
bool saveScreenPicture (juce::Component& component, const juce::File& file, juce::String& error);
} // namespace olvanto::host
