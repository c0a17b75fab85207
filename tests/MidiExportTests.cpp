/*
 * Checks the MIDI export at two levels: buildMidiFile on hand-made notes, then the processor's
 * export to a temporary file that is read back. Positions count in steps, 16 to a bar and 120
 * ticks each at 480 ticks per quarter note. The fixture points TMPDIR at a shared folder before
 * each test, so an export must create or accept a private folder inside it. A refused or empty
 * export shows as an empty path.
 */
#include "processor/history/MidiExport.h"
#include "processor/shell/OlvantoAudioProcessor.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace
{
NoteHistory::Note note (double start, double length, int pitch, int velocity = 100, int channel = 1)
{
    NoteHistory::Note n;
    n.start = start;
    n.length = length;
    n.note = pitch;
    n.velocity = velocity;
    n.channel = channel;
    return n;
}

struct Event
{
    int tick;
    bool on;
    int note, velocity, channel;
};

// Keeps only note events from the first track, in track order, so the track name and other meta
// events do not affect counts or the front event.
std::vector<Event> eventsOf (const juce::MidiFile& file)
{
    std::vector<Event> events;
    const auto* track = file.getTrack (0);
    for (auto* e : *track)
        if (e->message.isNoteOnOrOff())
            events.push_back ({ (int) e->message.getTimeStamp(), e->message.isNoteOn(), e->message.getNoteNumber(),
                                e->message.getVelocity(), e->message.getChannel() });
    return events;
}

juce::MidiFile readBack (const juce::String& path)
{
    juce::FileInputStream in { juce::File (path) };
    juce::MidiFile file;
    // A non-fatal check, because gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_TRUE (in.openedOk() && file.readFrom (in));
    return file;
}
} // namespace

TEST (BuildMidiFile, TimesLengthsAndClampsNotesInsideTheWindow)
{
    const std::vector<NoteHistory::Note> notes {
        note (15.0, 1.0, 40),         // before the window: left out
        note (19.0, 0.5, 36, 90, 10), // drum hit at step 3: ticks 360..420
        note (26.0, -1.0, 60),        // held: ends at the window end
        note (27.0, 0.001, 61),       // too short: lasts one tick
        note (28.0, 2.0, 62, 0),      // velocity 0 written as 1
        note (30.0, 8.0, 63, 200, 0), // runs past the end; velocity and channel clamped
        note (32.0, 1.0, 64),         // at the window end: left out
    };
    // The window includes its start and excludes its end. Ticks count from the window start: step
    // 19 gives (19 - 16) x 120 = 360, and the window end gives 16 x 120 = 1920.
    const auto file = buildMidiFile (notes, 16.0, 32.0, "Vorn Olvanto");
    EXPECT_EQ (file.getTimeFormat(), 480);
    ASSERT_EQ (file.getNumTracks(), 1);

    const auto& first = file.getTrack (0)->getEventPointer (0)->message;
    ASSERT_TRUE (first.isTextMetaEvent());
    // Meta event type 3 is the track name in a standard MIDI file.
    EXPECT_EQ (first.getMetaEventType(), 3);
    EXPECT_EQ (first.getTextFromTextMetaEvent(), "Vorn Olvanto");

    const auto events = eventsOf (file);
    auto find = [&] (int pitch, bool on)
    {
        for (const auto& e : events)
            if (e.note == pitch && e.on == on)
                return e;
        // Reports the missing note and returns an empty event, so the remaining expectations still
        // run.
        ADD_FAILURE() << "no event for note " << pitch;
        return Event {};
    };
    // Five of the seven notes fall inside the window, each with an on and an off event.
    EXPECT_EQ (events.size(), 10u);
    EXPECT_EQ (find (36, true).tick, 360);
    EXPECT_EQ (find (36, false).tick, 420);
    EXPECT_EQ (find (36, true).channel, 10);
    EXPECT_EQ (find (60, false).tick, 1920);
    // 0.001 of a step is 0.12 ticks, which would otherwise leave the note without length.
    EXPECT_EQ (find (61, false).tick, find (61, true).tick + 1);
    // A note-on with velocity 0 means note-off in MIDI, so the note would lose its start.
    EXPECT_EQ (find (62, true).velocity, 1);
    EXPECT_EQ (find (63, false).tick, 1920);
    EXPECT_EQ (find (63, true).velocity, 127);
    EXPECT_EQ (find (63, true).channel, 1);
}

// Each test process gets a temporary folder of its own, shared by all users like /tmp (sticky and
// world-writable), so parallel test runs do not meet and the private-folder rule is always exercised.
class MidiExportTest : public ::testing::Test
{
protected:
    OlvantoAudioProcessor processor;
    // The process id in the name keeps parallel test processes apart.
    juce::File sharedTemp = juce::File ("/tmp").getChildFile ("olvanto-export-test-" + juce::String (getpid()));

    void SetUp() override
    {
        sharedTemp.deleteRecursively();
        ASSERT_TRUE (sharedTemp.createDirectory());
        // chmod sets the exact mode, sticky bit included, whereas the mode of a newly created
        // folder is cut by the umask.
        chmod (sharedTemp.getFullPathName().toRawUTF8(), 01777);
        setenv ("TMPDIR", sharedTemp.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        unsetenv ("TMPDIR");
        sharedTemp.deleteRecursively();
    }

    // Takes a choice index, not a number of bars: 0 is one bar, 1 is two, 2 is four. The parameter
    // expects a normalised value, hence the conversion.
    void setExportBarsIndex (int index)
    {
        auto* p = processor.parameters.getParameter ("exportbars");
        p->setValueNotifyingHost (p->convertTo0to1 ((float) index));
    }

    void add (double start, double length = 1.0) { processor.generatedNotes.addNote (note (start, length, 60)); }
};

TEST_F (MidiExportTest, EmptyHistoryWritesNothing)
{
    EXPECT_TRUE (processor.exportMidiToTempFile().isEmpty());
}

// The window ends with the bar that holds lastPosition and reaches back by the chosen bars, but
// not past the bar of the first note. In the first case position 70 lies in bar 64..80, and four
// bars back from 80 is 16. The note at 79 counts although it starts after the position, as it is
// in the same bar.
TEST_F (MidiExportTest, WindowIsTheLastBarsUpToTheCurrentBar)
{
    struct Case
    {
        int barsIndex;
        std::vector<double> starts;
        double lastPosition;
        int expectedNotes;
        int firstTick;
    };
    const Case cases[] = {
        { 2, { 0.0, 15.0, 16.0, 79.0 }, 70.0, 2, 0 }, // window 16..80: step 15 out, 79 in
        { 0, { 37.0 }, 37.0, 1, 5 * 120 },            // one note: its bar 32..48
        { 4, { 37.0 }, 37.0, 1, 5 * 120 },            // longer export, same bar
        { 0, { 0.0, 20.0, 40.0 }, 47.0, 1, 8 * 120 }, // one bar: 32..48
        { 1, { 0.0, 20.0, 40.0 }, 47.0, 2, 4 * 120 }, // two bars: 16..48
    };
    for (const auto& c : cases)
    {
        // The processor is shared by all cases, so notes of the previous one must go first.
        processor.generatedNotes.clear();
        setExportBarsIndex (c.barsIndex);
        for (double s : c.starts)
            add (s);
        processor.generatedNotes.lastPosition = c.lastPosition;

        const auto path = processor.exportMidiToTempFile();
        ASSERT_TRUE (path.isNotEmpty());
        EXPECT_TRUE (path.endsWith ("vorn_olvanto_export.mid"));
        const auto events = eventsOf (readBack (path));
        ASSERT_EQ ((int) events.size(), 2 * c.expectedNotes) << c.barsIndex;
        // The first tick shows where the window starts: a note at 37 in a window from 32 lands on
        // 5 x 120.
        EXPECT_EQ (events.front().tick, c.firstTick) << c.barsIndex;
    }
}

TEST_F (MidiExportTest, ExportingTwiceReplacesTheFileAtTheSamePath)
{
    add (3.0);
    const auto first = processor.exportMidiToTempFile();
    add (5.0);
    const auto second = processor.exportMidiToTempFile();
    EXPECT_EQ (first, second);
    // Two notes make four events; appending to the first export would leave six.
    EXPECT_EQ (eventsOf (readBack (second)).size(), 4u);
}

TEST_F (MidiExportTest, SharedTemporaryFolderGetsAFolderOnlyThisUserCanEnter)
{
    add (3.0);
    const juce::File written (processor.exportMidiToTempFile());
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);

    // Stops here if TMPDIR was not taken up, as the checks below would then look at a different
    // folder.
    ASSERT_EQ (temp, sharedTemp);

    const auto folder = written.getParentDirectory();
    EXPECT_NE (folder, temp);
    struct stat folderInfo
    {
    };
    // lstat does not follow links, so a link to a folder would fail the next check.
    ASSERT_EQ (lstat (folder.getFullPathName().toRawUTF8(), &folderInfo), 0);
    EXPECT_TRUE (S_ISDIR (folderInfo.st_mode));
    // The mask drops the file type and special bits, leaving read, write and enter for the owner
    // alone.
    EXPECT_EQ (folderInfo.st_mode & 0777, 0700u);
}

TEST_F (MidiExportTest, AFolderPlantedByTheNameIsNotUsed)
{
    // Another account got there first: the folder exists but is open to everyone.
    const auto folder = sharedTemp.getChildFile ("vorn-olvanto-" + juce::String ((int) geteuid()));
    ASSERT_TRUE (folder.createDirectory());
    // The test's own user owns this folder, so its open mode alone has to make the export refuse
    // it. The export gives up with an empty path instead of writing there.
    chmod (folder.getFullPathName().toRawUTF8(), 0777);
    add (3.0);
    EXPECT_TRUE (processor.exportMidiToTempFile().isEmpty());
    EXPECT_FALSE (folder.getChildFile ("vorn_olvanto_export.mid").exists());

    // A link planted under the name is not followed either.
    folder.deleteRecursively();
    // The link takes the folder's name and points to /tmp, so the real folder had to be deleted
    // first.
    ASSERT_TRUE (juce::File ("/tmp").createSymbolicLink (folder, true));
    EXPECT_TRUE (processor.exportMidiToTempFile().isEmpty());
    // Removes the link itself before TearDown deletes the shared folder recursively.
    folder.deleteFile();
}
