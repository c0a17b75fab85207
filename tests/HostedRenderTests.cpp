// Rendering MIDI files through the built deliverables with the headless host's render.
#include "tests/support/CopiedDeliverable.h"
#include "tests/support/Deliverables.h"
#include "tests/support/DrumModelFile.h"
#include "tests/support/ScratchFolder.h"
#include "tools/host/GrooveSeed.h"
#include "tools/host/HostedParameters.h"
#include "tools/host/PluginHost.h"
#include "tools/host/Render.h"
#include "tools/host/StandardMidiFile.h"
#include "tools/modelwriter/ModelWriter.h"

#include <gtest/gtest.h>

using namespace olvanto::modelwriter;
using olvanto::test::CopiedDeliverable;
using olvanto::test::Deliverable;
using olvanto::test::deliverables;
using olvanto::test::ScratchFolder;
using olvanto::test::writeSingleHitDrumModel;

namespace
{
/** A one-track file at 480 ticks a quarter: a drum hit (channel 10) on every quarter of the given bars,
    an eighth long, with a tempo event when bpm is given. */
void writeQuarterHits (const juce::File& file, int bars, int note, std::optional<double> bpm = {})
{
    juce::MidiMessageSequence track;
    // A tempo event holds whole microseconds per quarter: 100 BPM gives exactly 600000, while 90
    // BPM is truncated to 666666 and reads back slightly above 90.
    if (bpm)
        track.addEvent (juce::MidiMessage::tempoMetaEvent ((int) (60'000'000.0 / *bpm)), 0.0);
    // Bars are four quarters long. The last note ends half a quarter before the final bar line:
    // for three bars at tick 5520 of 5760.
    for (int quarter = 0; quarter < bars * 4; ++quarter)
    {
        track.addEvent (juce::MidiMessage::noteOn (10, note, (juce::uint8) 100), quarter * 480.0);
        track.addEvent (juce::MidiMessage::noteOff (10, note), quarter * 480.0 + 240.0);
    }
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (track);
    // A FileOutputStream appends to a file that exists, so an old file has to go first.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk() && midi.writeTo (stream));
}

juce::MidiFile readBack (const juce::File& file)
{
    // A failed read is recorded but does not end the test, since a function that returns a value
    // cannot use ASSERT. Callers check the track count before they use a track.
    juce::MidiFile midi;
    juce::String error;
    EXPECT_TRUE (olvanto::host::readMidiFile (file, midi, error)) << error;
    return midi;
}

/** Three small models; their display names as the catalog shows them. */
void writeModels (const juce::File& folder)
{
    // ASSERT leaves only this helper when it fails; the calling test goes on with the failure
    // recorded.
    ASSERT_TRUE (folder.createDirectory());
    Node trie;
    trie.add (1, 1.0f).child (2).add (3, 0.5f);
    for (const char* name : { "drums_bass.bin", "bass_melody.bin", "melody_drums_4otf_lakh.bin" })
        ASSERT_TRUE (writeFile (folder.getChildFile (name).getFullPathName().toStdString(), writeVersion1 (trie)));
}
// At 28 bytes this name is over the 24 that the VST2 wrapper passes on, so it tests lookup by a
// name the host sees only in part.
const char* const longModelName = "Melody \xe2\x86\x92 Drums 4/4 \xc2\xb7 Lakh";
} // namespace

// Each test gets its own fixture, hence its own plug-in copy and scratch folder. Tests that need
// models write them first; the others run the plug-in without any.
class HostedRenderTest : public ::testing::TestWithParam<Deliverable>
{
protected:
    void SetUp() override { ASSERT_TRUE (copy.module().existsAsFile()) << copy.module().getFullPathName(); }

    /** A render of the copied plug-in into the scratch folder's out.mid. */
    olvanto::host::RenderRequest request() const
    {
        // Input, model, seed, tempo and bars keep the defaults of RenderRequest, so a test sets
        // just what it is about.
        olvanto::host::RenderRequest r;
        r.plugin = copy.plugin;
        r.output = scratch.file ("out.mid");
        return r;
    }

    // Returns null after recording the failure, so callers assert the pointer again before they
    // use it. Models must be written before this call if the instance is to list them.
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto plugin = olvanto::host::loadPlugin (copy.plugin, 48000.0, 512, error);
        EXPECT_NE (plugin, nullptr) << error;
        return plugin;
    }

    // Both members outlive a plug-in held by a local in a test body, so the instance is gone
    // before the copy it was loaded from.
    CopiedDeliverable copy { juce::File (GetParam().path) };
    ScratchFolder scratch;
};

TEST_P (HostedRenderTest, WithoutModelsTheRenderIsAnEmptyVoiceAtTheInputsTempoAndLength)
{
    // The tempo is given only in the file; the request sets none, so 100 BPM in the outcome must
    // have come from the input.
    writeQuarterHits (scratch.file ("in.mid"), 3, 36, 100.0);
    auto r = request();
    r.input = scratch.file ("in.mid");
    r.blockSize = 256;

    const auto outcome = olvanto::host::render (r);
    ASSERT_TRUE (outcome.succeeded) << outcome.error;
    EXPECT_EQ (outcome.format, juce::String (GetParam().format));
    EXPECT_DOUBLE_EQ (outcome.timing.bpm, 100.0);
    // The input ends after 11.5 quarters, or 2.875 bars, which is rounded up to whole bars.
    EXPECT_EQ (outcome.timing.bars, 3);
    // The plug-in consumes its input and, with no model, plays nothing.
    EXPECT_EQ (outcome.output.getNumEvents(), 0);

    const auto midi = readBack (r.output);
    EXPECT_EQ (midi.getTimeFormat(), olvanto::host::outputTicksPerQuarter);
    // The counts are asserted, not just expected, because the lines below reach into the track and
    // its events by index.
    ASSERT_EQ (midi.getNumTracks(), 1);
    const auto& track = *midi.getTrack (0);
    // Tempo, time signature and the end of the track.
    ASSERT_EQ (track.getNumEvents(), 3);
    EXPECT_TRUE (track.getEventPointer (2)->message.isEndOfTrackMetaEvent());
    EXPECT_TRUE (track.getEventPointer (0)->message.isTempoMetaEvent());
    // 60 seconds divided by 100 quarters is 0.6 seconds a quarter.
    EXPECT_DOUBLE_EQ (track.getEventPointer (0)->message.getTempoSecondsPerQuarterNote(), 0.6);
    int numerator = 0, denominator = 0;
    track.getEventPointer (1)->message.getTimeSignatureInfo (numerator, denominator);
    EXPECT_EQ (numerator, 4);
    EXPECT_EQ (denominator, 4);

    const auto summary = olvanto::host::summariseRender (outcome);
    EXPECT_TRUE (summary.contains ("3 bars at 100 BPM")) << summary;
    EXPECT_TRUE (summary.contains ("notes: 0")) << summary;
}

TEST_P (HostedRenderTest, WithoutInputTheRenderRunsFourBarsAt120)
{
    // The request names only the plug-in and the output, so bars and tempo are the render's own
    // defaults.
    const auto outcome = olvanto::host::render (request());
    ASSERT_TRUE (outcome.succeeded) << outcome.error;
    EXPECT_EQ (outcome.timing.bars, 4);
    EXPECT_DOUBLE_EQ (outcome.timing.bpm, 120.0);
    EXPECT_EQ (readBack (scratch.file ("out.mid")).getNumTracks(), 1);
}

TEST_P (HostedRenderTest, RequestsThatCannotBeCarriedOutFailWithOneLine)
{
    // Models and a readable input are in place, so each case below differs from a valid request in
    // a single field and can fail for that reason alone.
    writeModels (copy.modelsFolder());
    writeQuarterHits (scratch.file ("in.mid"), 1, 36);
    scratch.file ("broken.mid").replaceWithText ("not a MIDI file");

    struct Case
    {
        const char* what;
        // Applied to a fresh request for each case, so no change carries over to the next one.
        std::function<void (olvanto::host::RenderRequest&)> change;
        const char* error;
    };
    const Case cases[] = {
        { "missing plug-in", [&] (auto& r) { r.plugin = scratch.file ("none.vst3"); }, "no plug-in at" },
        { "not a plug-in", [&] (auto& r) { r.plugin = scratch.file ("in.mid"); }, "not a loadable" },
        { "missing input", [&] (auto& r) { r.input = scratch.file ("none.mid"); }, "no MIDI file at" },
        { "unreadable input", [&] (auto& r) { r.input = scratch.file ("broken.mid"); }, "not a readable" },
        { "unknown model", [] (auto& r) { r.model = "Fx \xe2\x86\x92 Bass"; }, "unknown model" },
        { "unknown parameter",
          [] (auto& r) {
              // "Chaos" is the name a host shows for this parameter; its id is "temperature".
              // Display names are not accepted as ids.
              r.parameters = { { "chaos", 1.0 } };
          },
          "unknown parameter \"chaos\"" },
        { "value above its range",
          [] (auto& r) {
              r.parameters = { { "temperature", 2.5 } };
          },
          "outside 0.1..2" },
        { "fraction of a stepped value",
          [] (auto& r) {
              // A fraction is refused, not rounded to 2 or 3.
              r.parameters = { { "maxpoly", 2.5 } };
          },
          "not a whole number" },
        { "model index beyond the catalog",
          [] (auto& r) {
              // The three models written above have the indices 0 to 2, so 3 is the first one out
              // of range.
              r.parameters = { { "model", 3 } };
          },
          "outside 0..2" },
        { "block size zero", [] (auto& r) { r.blockSize = 0; }, "block size" },
        { "no bars", [] (auto& r) { r.bars = 0; }, "bar count" },
        { "output folder missing", [&] (auto& r) { r.output = scratch.file ("none/out.mid"); }, "cannot write" },
    };
    for (const auto& c : cases)
    {
        auto r = request();
        // Set before the change is applied, so the cases about the input can replace it.
        r.input = scratch.file ("in.mid");
        c.change (r);
        const auto outcome = olvanto::host::render (r);
        EXPECT_FALSE (outcome.succeeded) << c.what;
        EXPECT_TRUE (outcome.error.contains (c.error)) << c.what << ": " << outcome.error;
        // The command-line host reports a failure as a single line, so the message itself must
        // hold no line break.
        EXPECT_FALSE (outcome.error.containsAnyOf ("\r\n")) << c.what;
    }
    // Checked after all cases: a refused request must not leave an output file behind, not even an
    // empty one.
    EXPECT_FALSE (scratch.file ("out.mid").exists());
}

TEST_P (HostedRenderTest, ModelsAreChosenByTheNamesTheCatalogShows)
{
    // The models have to be there before the plug-in is loaded, or the instance would have no
    // choices to list.
    writeModels (copy.modelsFolder());
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    auto choices = olvanto::host::modelChoicesOf (*plugin);
    ASSERT_EQ (choices.size(), 3) << choices.joinIntoString (" | ");
    EXPECT_EQ (choices[0], juce::String::fromUTF8 ("Drums \xe2\x86\x92 Bass"));
    EXPECT_EQ (choices[1], juce::String::fromUTF8 ("Bass \xe2\x86\x92 Melody"));

    // The full name also finds the choice whose text a VST2 host sees cut short.
    juce::String error;
    ASSERT_TRUE (olvanto::host::selectModelByName (*plugin, juce::String::fromUTF8 (longModelName), error)) << error;
    // Both sides are texts as the host sees them, so under VST2 both are cut alike and the
    // comparison holds in either format.
    EXPECT_EQ (choices[2], plugin->getParameters()[0]->getCurrentValueAsText());
    // Selecting another choice afterwards shows that a lookup really moves the parameter and does
    // not just find it where it was.
    ASSERT_TRUE (olvanto::host::selectModelByName (*plugin, choices[1], error)) << error;
    EXPECT_EQ (plugin->getParameters()[0]->getCurrentValueAsText(), choices[1]);

    // "Drums" is only the start of a shown name, which is not enough to select it. The error names
    // the available choices, so the user can pick one.
    EXPECT_FALSE (olvanto::host::selectModelByName (*plugin, "Drums", error));
    EXPECT_TRUE (error.contains (choices[0])) << error;
}

TEST_P (HostedRenderTest, ParametersTakePlainValuesByTheirIds)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    // Each row gives an id, a plain value, the parameter's position in the host's list and the
    // text expected there. Checking the text at a fixed position also catches an id tied to the
    // wrong parameter.
    const struct
    {
        const char* id;
        double value;
        int index;
        const char* shown;
    } cases[] = {
        { "temperature", 1.5, 7, "1.50" }, { "continuity", 0.25, 4, "25%" }, { "lock", -0.5, 13, "-0.50" },
        { "minnote", 60, 15, "C3" },       { "maxpoly", 3, 35, "3" },        { "learnchannel", 1, 46, "1" },
        { "scale", 38, 49, "Custom" },     { "notecy", 51, 34, "51" },       { "minvelpc2", 20, 23, "20" },
    };
    for (const auto& c : cases)
    {
        juce::String error;
        // Values are in the parameter's own units, not the host's 0..1: note 60 reads back as
        // "C3", and a continuity of 0.25 as "25%".
        ASSERT_TRUE (olvanto::host::setPlainParameter (*plugin, c.id, c.value, error)) << c.id << ": " << error;
        EXPECT_EQ (plugin->getParameters()[c.index]->getCurrentValueAsText(), c.shown) << c.id;
    }

    juce::String error;
    // A switch takes 0 or 1. It is checked by its normalised value, where 0.5 and above means on;
    // 2 is refused.
    EXPECT_TRUE (olvanto::host::setPlainParameter (*plugin, "norest", 1, error)) << error;
    EXPECT_GE (plugin->getParameters()[38]->getValue(), 0.5f);
    EXPECT_FALSE (olvanto::host::setPlainParameter (*plugin, "norest", 2, error));
}

TEST_P (HostedRenderTest, TheGrooveSeedGoesThroughTheSavedState)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    // A fresh instance already carries a seed, before one is set.
    ASSERT_TRUE (olvanto::host::grooveSeedOf (*plugin).has_value());
    juce::String error;
    // Changed before the seeds are set, so the check at the end can tell whether setting a seed
    // resets other parameters.
    ASSERT_TRUE (olvanto::host::setPlainParameter (*plugin, "maxpoly", 4, error)) << error;
    // The second seed is negative and needs more than 32 bits, so a lost sign or a narrowed type
    // would show.
    for (const juce::int64 seed : { juce::int64 { 7 }, juce::int64 { -1234567890123 } })
    {
        ASSERT_TRUE (olvanto::host::setGrooveSeed (*plugin, seed, error)) << error;
        EXPECT_EQ (olvanto::host::grooveSeedOf (*plugin), seed);
    }
    // The rest of the state comes back unchanged.
    EXPECT_EQ (plugin->getParameters()[35]->getCurrentValueAsText(), "4");
}

INSTANTIATE_TEST_SUITE_P (BothFormats, HostedRenderTest, ::testing::ValuesIn (deliverables),
                          [] (const auto& testInfo) { return std::string (testInfo.param.format); });

TEST (RenderMidiFiles, InputKeepsItsMusicalPositionsAtTheRenderTempo)
{
    ScratchFolder scratch;
    // The file is written at 90 BPM and converted at 120 below, so a conversion that used the
    // file's tempo would give other sample positions.
    writeQuarterHits (scratch.file ("in.mid"), 1, 38, 90.0);
    juce::MidiFile midi;
    juce::String error;
    ASSERT_TRUE (olvanto::host::readMidiFile (scratch.file ("in.mid"), midi, error)) << error;
    // The stored 666666 microseconds a quarter come back as about 90.00009 BPM, hence the
    // tolerance.
    EXPECT_NEAR (*olvanto::host::firstTempoOf (midi), 90.0, 1e-3);

    // At 120 BPM and 48 kHz a quarter is 24000 samples, whatever tempo the file was written at.
    const auto events = olvanto::host::eventsInSamples (midi, 120.0, 48000.0);
    // Four hits give a note-on and a note-off each; the tempo event is left out. Even indices are
    // note-ons and odd ones their note-offs.
    ASSERT_EQ (events.getNumEvents(), 8);
    EXPECT_DOUBLE_EQ (events.getEventPointer (2)->message.getTimeStamp(), 24000.0);
    EXPECT_DOUBLE_EQ (events.getEventPointer (3)->message.getTimeStamp(), 36000.0);
    // The last note-off is at 3.5 quarters, sample 84000, and the length runs to that event, not
    // to the end of the bar.
    EXPECT_DOUBLE_EQ (olvanto::host::lengthInQuarters (events, 120.0, 48000.0), 3.5);

    // And back: samples to 960 ticks a quarter, at the nearest tick.
    const auto written = olvanto::host::midiFileOf (events, 120.0, 48000.0);
    const auto& track = *written.getTrack (0);
    // The first two events are the tempo and the time signature, so event n of the input is event
    // n + 2 here. Sample 24000 is one quarter, or 960 ticks, and 36000 is 1440.
    EXPECT_DOUBLE_EQ (track.getEventPointer (2 + 2)->message.getTimeStamp(), 960.0);
    EXPECT_DOUBLE_EQ (track.getEventPointer (2 + 3)->message.getTimeStamp(), 1440.0);
}

namespace
{
// 960 ticks a quarter: a 16th step is 240 ticks, a thirty-second 120.
constexpr int ticksPerStep = olvanto::host::outputTicksPerQuarter / 4;

/** A hit as the output file holds it. */
struct Hit
{
    juce::int64 tick;
    int note;
    // Comparing whole vectors of hits relies on this, so order counts as well as content.
    bool operator== (const Hit& o) const { return tick == o.tick && note == o.note; }
};

// Lets a failed comparison print its hits readably.
std::ostream& operator<< (std::ostream& os, const Hit& h)
{
    return os << "@" << h.tick << " note " << h.note;
}
} // namespace

TEST (HostedDrumRender, HitsFallOnTheSixteenthGridAlikeInBothFormatsAndForTheSameSeed)
{
    // Both formats are loaded in one test, not through the parameterised fixture, because their
    // results are compared with each other.
    const CopiedDeliverable copies[] = { CopiedDeliverable { juce::File (deliverables[0].path) },
                                         CopiedDeliverable { juce::File (deliverables[1].path) } };
    for (const auto& copy : copies)
        writeSingleHitDrumModel (copy.modelsFolder());
    ScratchFolder scratch;
    writeQuarterHits (scratch.file ("in.mid"), 2, 36);

    // Velocities come from a stream of their own that no seed replays: hits are compared by time and note.
    auto hitsOf = [&] (const CopiedDeliverable& copy, juce::int64 seed, int blockSize)
    {
        // Each call renders to the same out.mid and reads it back before returning, so calls must
        // follow one another.
        olvanto::host::RenderRequest r;
        r.plugin = copy.plugin;
        r.input = scratch.file ("in.mid");
        r.output = scratch.file ("out.mid");
        r.model = juce::String::fromUTF8 ("Drums \xe2\x86\x92 Drums");
        r.seed = seed;
        r.blockSize = blockSize;
        const auto outcome = olvanto::host::render (r);
        EXPECT_TRUE (outcome.succeeded) << outcome.error;
        EXPECT_EQ (outcome.timing.bars, 2);

        std::vector<Hit> hits;
        const auto midi = readBack (r.output);
        // Without exactly one track there is nothing to walk through. The empty result then fails
        // the size check on the reference.
        if (midi.getNumTracks() != 1)
            return hits;
        int noteOffs = 0;
        for (const auto* holder : *midi.getTrack (0))
        {
            const auto& m = holder->message;
            const auto tick = (juce::int64) m.getTimeStamp();
            // In JUCE a note-on with velocity 0 counts as a note-off by default, so either way of
            // ending a hit lands in the second branch.
            if (m.isNoteOn())
            {
                EXPECT_EQ (m.getChannel(), 10) << tick;
                EXPECT_EQ (tick % ticksPerStep, 0) << "note-on off the grid at tick " << tick;
                hits.push_back ({ tick, m.getNoteNumber() });
            }
            else if (m.isNoteOff())
            {
                // A hit at tick 240 ends at 360, and 360 modulo 240 leaves 120, half a step.
                EXPECT_EQ (tick % ticksPerStep, ticksPerStep / 2) << "a hit lasts a thirty-second";
                ++noteOffs;
            }
        }
        // Equal counts mean that no note is left sounding at the end of the file.
        EXPECT_EQ (noteOffs, (int) hits.size()) << "every hit is ended, the last ones by the stop";
        return hits;
    };

    const auto reference = hitsOf (copies[0], 1234, 512);
    // Two bars of 16 steps give 32 hits. This has to be an ASSERT: if nothing was rendered, the
    // equality checks below would compare empty lists and pass.
    ASSERT_EQ (reference.size(), 32u) << "one of the four hits at every step of the two bars";
    for (const auto& hit : reference)
        EXPECT_TRUE (hit.note == 36 || hit.note == 38 || hit.note == 42 || hit.note == 46) << hit;

    // Format and block size are varied one at a time against the reference. As the formats agree
    // for the same seed, the difference in the last check comes from the seed.
    EXPECT_EQ (hitsOf (copies[1], 1234, 512), reference) << "VST2";
    EXPECT_EQ (hitsOf (copies[0], 1234, 128), reference) << "smaller blocks";
    EXPECT_NE (hitsOf (copies[1], 98765, 512), reference) << "another seed";
}

TEST (HostedRenderCommand, AnswersWithAnExitCodeAndOneLineOnFailure)
{
    ScratchFolder scratch;
    const auto out = scratch.file ("out.mid").getFullPathName();
    // Exit code 0 means rendered, 1 a request that failed and 2 a wrong call. The text is matched
    // as the start of the output. A "-" in place of the input file, or leaving it out, renders
    // without input.
    const struct
    {
        juce::StringArray args;
        int exitCode;
        const char* output;
    } cases[] = {
        { { "render", deliverables[0].path, "-", out, "--bars", "1" }, 0, "rendered 1 bar at 120 BPM" },
        { { "render", deliverables[1].path, out, "--tempo", "90" }, 0, "rendered 4 bars at 90 BPM" },
        { { "render", deliverables[1].path, scratch.file ("none.mid").getFullPathName(), out },
          1,
          "olvanto-host: no MIDI file at" },
        { { "render", deliverables[1].path, "-", out, "--param", "chaos=1" },
          1,
          "olvanto-host: unknown parameter \"chaos\"" },
        { { "render", deliverables[0].path, "-", out, "--model", "Drums" },
          1,
          "olvanto-host: unknown model \"Drums\"" },
        { { "render", deliverables[0].path, "-", out, "--block", "zero" },
          1,
          "olvanto-host: option --block needs a whole number" },
        { { "render", deliverables[0].path }, 2, "usage:" },
    };
    for (const auto& c : cases)
    {
        juce::StringArray command (OLVANTO_HOST_PATH);
        command.addArray (c.args);
        juce::ChildProcess process;
        // By default both output streams are captured, so error lines are seen too.
        ASSERT_TRUE (process.start (command));
        // Read before waiting: this drains the pipe until the child closes it, so the child cannot
        // stall on a full pipe while the test waits for it to end.
        const auto output = process.readAllProcessOutput();
        ASSERT_TRUE (process.waitForProcessToFinish (60'000));
        const auto what = c.args.joinIntoString (" ");
        EXPECT_EQ ((int) process.getExitCode(), c.exitCode) << what << "\n" << output;
        EXPECT_TRUE (output.startsWith (c.output)) << what << "\n" << output;
        if (c.exitCode == 1)
        {
            // trimEnd takes off the final line break, so any break still found means the message
            // has more than one line. The usage text, with exit code 2, is exempt.
            EXPECT_EQ (output.trimEnd().indexOfAnyOf ("\r\n"), -1) << what << "\n" << output;
        }
    }
}
