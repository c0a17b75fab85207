/*
 * Writes the most recent bars of generated notes to a MIDI file in a temporary folder and returns
 * its path, or an empty string when there are no notes or a step fails. exportMidiToTempFile picks
 * a window of whole bars, buildMidiFile turns its notes into one track, and getMidiExportFolder
 * finds or creates the folder. Positions are in steps, sixteen to the bar, until toTicks converts
 * them.
 */
#include "processor/history/MidiExport.h"

#include "processor/shell/OlvantoAudioProcessor.h"
#include "processor/parameters/ParameterText.h"

#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr int ticksPerQuarterNote = 480;
// Four steps make a quarter note, so a step is 120 ticks.
constexpr double ticksPerStep = ticksPerQuarterNote / 4.0;
constexpr double stepsPerBar = 16.0;

int toTicks (double stepsFromWindowStart)
{
    return juce::roundToInt (std::round (stepsFromWindowStart * ticksPerStep)); // halves away from zero
}

/** True when path is a real directory (not a link) owned by this user that no one else may write to. */
bool isPrivateFolder (const juce::File& folder, bool requireOwnerOnly)
{
    struct stat info
    {
    };
    // lstat does not follow links, so a link to a directory fails the S_ISDIR test.
    if (lstat (folder.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
        return false;
    if (info.st_uid != geteuid())
        return false;
    // A folder with mode 0755 passes the looser test, since only its owner can write, but fails
    // the stricter one, which allows others no access at all.
    const auto othersMask = requireOwnerOnly ? (S_IRWXG | S_IRWXO) : (S_IWGRP | S_IWOTH);
    return (info.st_mode & othersMask) == 0;
}
} // namespace

juce::MidiFile buildMidiFile (const std::vector<NoteHistory::Note>& notes, double from, double to,
                              const juce::String& trackName)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::textMetaEvent (3, trackName), 0.0);

    for (const auto& n : notes)
    {
        // The window includes from and excludes to. A note that began before from is left out even
        // if it still sounds inside.
        if (n.start < from || n.start >= to)
            continue;

        const int on = toTicks (n.start - from);
        // A negative length means the note runs to the window's end, and longer notes are cut
        // there. With a window of 16 to 32, a note at 30 of length 4 gets ticks 1680 to 1920.
        const double end = n.length < 0.0 ? to : juce::jmin (n.start + n.length, to);
        // Even a note of length 0 lasts one tick, so its note-off never shares the tick of its
        // note-on.
        const int off = juce::jmax (on + 1, toTicks (end - from));
        const int channel = juce::jlimit (1, 16, n.channel);
        // The lower limit is 1 because a note-on of velocity 0 counts as a note-off in MIDI.
        const auto velocity = (juce::uint8) juce::jlimit (1, 127, n.velocity);
        const int noteNumber = n.note & 0x7f;

        track.addEvent (juce::MidiMessage::noteOn (channel, noteNumber, velocity), on);
        track.addEvent (juce::MidiMessage::noteOff (channel, noteNumber, (juce::uint8) 0), off);
    }

    track.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarterNote);
    file.addTrack (track);
    return file;
}

juce::File getMidiExportFolder()
{
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);

    // A temporary folder of this user's own (as on Windows) is used as it is.
    if (isPrivateFolder (temp, false))
        return temp;

    // A shared one: a fixed file name there could be planted as a link by another account.
    const auto folder = temp.getChildFile ("vorn-olvanto-" + juce::String ((int) geteuid()));
    // The result of mkdir is not needed: the check below decides for a new folder and an existing
    // one alike.
    if (! folder.exists())
        mkdir (folder.getFullPathName().toRawUTF8(), S_IRWXU);
    if (isPrivateFolder (folder, true))
        return folder;
    return {};
}

juce::String OlvantoAudioProcessor::exportMidiToTempFile()
{
    const int lastChoice = exportBarsChoices.size() - 1;
    const int barsIndex = juce::jlimit (0, lastChoice, intValue (cachedParameters.exportbars));
    const double bars = (double) (1 << barsIndex);

    double earliest = 0.0;
    bool any = false;
    {
        const juce::SpinLock::ScopedLockType lock (generatedNotes.lock);
        for (size_t slot = 0; slot < generatedNotes.ids.size(); ++slot)
        {
            if (generatedNotes.ids[slot] == 0)
                continue;
            const double start = generatedNotes.notes[slot].start;
            // The any flag lets the first note set earliest; otherwise the initial 0 would win
            // over a first note at 20.
            if (! any || start < earliest)
                earliest = start;
            any = true;
        }
    }
    if (! any)
        return {};

    // The end is the next bar line strictly after the last position, so 64 gives 80, as does 70.
    // With the earliest note at 20, two bars then start at 48, while eight bars are cut back to
    // start at 16.
    const double to = (std::floor (juce::jmax (earliest, generatedNotes.lastPosition.load()) / stepsPerBar) + 1.0)
                      * stepsPerBar;
    const double from = juce::jmax (std::floor (earliest / stepsPerBar) * stepsPerBar, to - stepsPerBar * bars);

    const auto midiFile = buildMidiFile (generatedNotes.getNotesInRange (from, to), from, to, "Vorn Olvanto");

    const auto folder = getMidiExportFolder();
    if (! folder.isDirectory())
        return {};

    auto file = folder.getChildFile (midiExportFileName);
    // FileOutputStream appends to an existing file, so the previous export has to go first.
    file.deleteFile();

    juce::FileOutputStream out (file, 16384);
    if (! out.openedOk() || ! midiFile.writeTo (out, 1))
        return {};
    // Writes are buffered, so a failure may show in the status only after the flush.
    out.flush();
    if (out.getStatus().failed())
        return {};
    return file.getFullPathName();
}
