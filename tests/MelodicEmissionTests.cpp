#include "processor/emission/ChordRootTable.h"
#include "processor/shell/OlvantoAudioProcessor.h"
#include "processor/parameters/ParameterIds.h"
#include "processor/scales/Scales.h"

#include "support/AllocationCounter.h"
#include "support/BlockDriver.h"
#include "support/MidiEvents.h"
#include "support/EngineHarness.h"
#include "support/EngineInspector.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <vector>

using olvanto::test::BlockDriver;
using olvanto::test::EngineHarness;
using olvanto::test::eventsOf;
using olvanto::test::MidiEvent;

namespace
{
// Bit n stands for the pitch class n semitones above C. Bits 0, 2, 4, 5, 7, 9 and 11 are set here,
// which is C major: 1 + 4 + 16 + 32 + 128 + 512 + 2048 = 2741.
constexpr int cMajor = 2741;
constexpr double sampleRate = 48000.0;
constexpr int samplesPerStep = 6000; // a 16th at 120 BPM and 48 kHz

// The position is that of the step's first sample, so it pairs with a timing whose sample offset
// is 0. A test with the step inside a block must move the time back by that offset, as the
// transport test does.
juce::AudioPlayHead::PositionInfo playingAtStep (std::int64_t step)
{
    juce::AudioPlayHead::PositionInfo info;
    info.setIsPlaying (true);
    info.setBpm (120.0);
    info.setTimeInSamples (step * samplesPerStep);
    return info;
}

// The offset counts from the start of the block, while the step index counts from the start of the
// timeline. Step 36, for example, gives step 4 of its bar, as 36 % 16 = 4.
StepTiming timingAt (std::int64_t step, int sampleOffset = 0)
{
    return { sampleOffset, step, (int) (step % 16) };
}

// The content as it stands before the chord stage: one entry, with the hold length equal to the
// note's duration. The last field of the entry is the drum hit mask, 0 for melodic notes.
StepContent leadNote (int note, int duration, int velocity = 100)
{
    StepContent content;
    content.holdLength = duration;
    content.noteCount = 1;
    content.notes[0] = { note, duration, velocity, 0 };
    return content;
}

// Keeps the entry order, which the tests rely on: the lead stands at index 0 and the chord tones
// follow.
std::vector<int> notesOf (const StepContent& content)
{
    std::vector<int> notes;
    for (int i = 0; i < content.noteCount; ++i)
        notes.push_back (content.notes[i].note);
    return notes;
}

std::vector<int> noteOnsOf (const juce::MidiBuffer& buffer)
{
    std::vector<int> notes;
    for (const auto& e : eventsOf (buffer))
        if (e.message.isNoteOn())
            notes.push_back (e.message.getNoteNumber());
    return notes;
}

// JUCE counts a note-on of velocity 0 as a note-off here, and the note-on test above leaves it
// out, so the two lists never share a message.
std::vector<int> noteOffsOf (const juce::MidiBuffer& buffer)
{
    std::vector<int> notes;
    for (const auto& e : eventsOf (buffer))
        if (e.message.isNoteOff())
            notes.push_back (e.message.getNoteNumber());
    return notes;
}

/** The channel-1 note-offs still queued, in queue order. */
std::vector<int> queuedNoteOffs (const EngineInspector& engine)
{
    std::vector<int> notes;
    for (const auto* holder : engine.getQueuedEvents())
        if (holder->message.isNoteOff (true) && holder->message.getChannel() == 1)
            notes.push_back (holder->message.getNoteNumber());
    return notes;
}

/** Counts sounding notes per key over everything a run sent; a note-off without a sounding note counts
    as a fault too. */
struct NoteLedger
{
    // Keyed by channel * 128 + note. Note numbers end at 127, so two channels cannot share a key
    // and a drum note-off cannot hide a melodic note that is still sounding.
    std::map<int, int> sounding;
    int strayNoteOffs = 0;
    int noteOns = 0;

    void add (const juce::MidiMessage& message)
    {
        const int key = message.getChannel() * 128 + message.getNoteNumber();
        if (message.isNoteOn())
        {
            ++sounding[key];
            ++noteOns;
        }
        else if (message.isNoteOff())
        {
            // A stray note-off is counted on its own and does not take the count below zero.
            // Otherwise a later note-on of the same key would bring it back to 0 and a stuck note
            // would go unseen.
            if (sounding[key] == 0)
                ++strayNoteOffs;
            else
                --sounding[key];
        }
    }

    // A MIDI buffer is read in sample order, and events on the same sample keep the order they
    // were added in. A release written before a new note-on of the same pitch is therefore counted
    // first.
    void add (const juce::MidiBuffer& buffer)
    {
        for (const auto metadata : buffer)
            add (metadata.getMessage());
    }

    // Adds up the counts per key instead of counting keys, so a pitch started twice and ended once
    // still shows as 1.
    int stuck() const
    {
        int n = 0;
        for (const auto& [key, count] : sounding)
            n += count;
        return n;
    }
};

/** An engine in a performance whose melodic steps are run one call at a time, as the generator runs
    them: the chord stage on a decoded lead note, then emission. Step s starts at sample s * 6000. */
class MelodicEmissionTest : public ::testing::Test
{
protected:
    EngineHarness harness;
    EngineInspector engine { harness.engine };
    Model model;
    juce::MidiBuffer midiOut;

    void SetUp() override
    {
        engine.resetForPlaybackStart();
        engine.countBarLine(); // bar 0
        model.info.inputVoice = melodyVoice;
        model.info.outputVoice = melodyVoice;
        setScale (0, cMajor);
        setRange (48, 72);
        set (ParameterIds::maxpoly, 3);
        set (ParameterIds::inversion, 0);
        set (ParameterIds::chordhold, 1);
        set (ParameterIds::density, 1);
    }

    void set (const juce::String& id, float plain) { harness.setParameterPlainValue (id, plain); }

    void setRange (int minNote, int maxNote)
    {
        set (ParameterIds::minnote, (float) minNote);
        set (ParameterIds::maxnote, (float) maxNote);
    }

    void setScale (int root, int mask) { harness.publishedScale.publish (root, mask); }

    /** The bar of the step, as block processing counts bars from step 0. */
    void enterStep (std::int64_t step)
    {
        while (engine.getBarCounter() < (int) (step / 16))
            engine.countBarLine();
        EXPECT_EQ (engine.getBarCounter(), (int) (step / 16)) << "steps are entered in time order";
        engine.retireEndedHeldVoices (step, false);
    }

    StepContent chordFor (int note, int duration, std::int64_t step = 0)
    {
        auto content = leadNote (note, duration);
        engine.buildChord (content, model, midiOut, timingAt (step));
        return content;
    }

    void emit (const StepContent& content, std::int64_t step, int outputVoice = melodyVoice)
    {
        engine.emitStepContent (content, outputVoice, 0, playingAtStep (step), midiOut, timingAt (step), sampleRate);
    }

    /** One generated melodic step: bar bookkeeping, the chord stage, emission. Answers the content. */
    StepContent play (std::int64_t step, int note, int duration)
    {
        enterStep (step);
        const auto content = chordFor (note, duration, step);
        emit (content, step);
        return content;
    }

    NoteHistory::Note historyOf (std::uint64_t id) const
    {
        return harness.generatedNotes.notes[id % NoteHistory::capacity];
    }

    std::vector<NoteHistory::Note> history() const { return harness.generatedNotes.getNotesInRange (-1.0e9, 1.0e9); }

    std::vector<int> heldNotes() const
    {
        std::vector<int> notes;
        for (int i = 0; i < engine.melodicVoice.getHeldVoiceCount(); ++i)
            notes.push_back (engine.melodicVoice.getHeldVoice (i).note);
        return notes;
    }

    /** Changes held voice index through change, keeping the voices in their order. */
    template <typename Change>
    void changeHeldVoice (int index, Change&& change)
    {
        std::vector<HeldVoice> voices;
        engine.melodicVoice.removeHeldVoices ([] (const HeldVoice&) { return true; },
                                              [&] (const HeldVoice& voice) { voices.push_back (voice); });
        change (voices[(size_t) index]);
        for (const auto& voice : voices)
            engine.melodicVoice.addHeldVoice (voice);
    }
};
} // namespace

//==============================================================================
TEST (ChordRootTable, EveryRowIsADistribution)
{
    // Both indexes run over the seven scale degrees plus one value for an absent note, which makes
    // eight.
    for (int upper = 0; upper < 8; ++upper)
    {
        for (int lower = 0; lower < 8; ++lower)
        {
            float sum = 0.0f;
            for (const float p : chordRootTable[upper][lower])
            {
                EXPECT_GE (p, 0.0f);
                sum += p;
            }
            // The tolerance allows for table values written with few decimals.
            EXPECT_NEAR (sum, 1.0f, 0.002f) << "upper " << upper << " lower " << lower;
        }
    }
    // Three entries are pinned because a sum cannot notice swapped indexes or a shifted row. The
    // first one reads: upper note on degree 2, no lower note, root on degree 0.
    EXPECT_FLOAT_EQ (chordRootTable[2][absentChordDegree][0], 0.5399f);
    EXPECT_FLOAT_EQ (chordRootTable[absentChordDegree][absentChordDegree][6], 0.0427f);
    EXPECT_FLOAT_EQ (chordRootTable[6][1][4], 0.4929f);
}

//==============================================================================
TEST_F (MelodicEmissionTest, NotesFoldIntoTheRangeByOctaves)
{
    const struct
    {
        int minNote, maxNote, note, expected;
    } cases[] = {
        { 48, 72, -1, 60 }, // none: the middle of the range
        { 48, 72, 64, 64 },   { 48, 72, 48, 48 },
        { 48, 72, 72, 72 },   { 48, 72, 73, 61 },
        { 48, 72, 100, 64 },  { 48, 72, 47, 59 },
        { 48, 72, 30, 54 },   { 72, 48, 73, 61 }, // an inverted range is read as 48..72
        { 72, 48, 47, 59 },   { 72, 48, -1, 60 },
        { 60, 64, 55, 63 },                       // narrower than an octave: 67, then pulled down by the width
        { 60, 64, 70, 62 },                       // down an octave to 58, up to 70, then by the width
        { 60, 64, 62, 62 },   { 60, 60, 55, 60 }, // a single note
        { 60, 60, 200, 60 },  { 0, 127, -1, 63 },
        { 0, 127, 300, 120 }, { 120, 127, 130, 123 },
        { 0, 5, 11, 1 },                          // down to -1, back up to 11, then twice by the width
        { 48, 72, 84, 72 },   { 48, 72, 36, 48 }, // an octave beyond the range lands on its edge
        { 0, 127, 127, 127 }, { 0, 127, 0, 0 },
    };
    for (const auto& c : cases)
    {
        setRange (c.minNote, c.maxNote);
        EXPECT_EQ (engine.foldIntoNoteRange (c.note), c.expected) << c.note << " in " << c.minNote << ".." << c.maxNote;
    }
}

TEST_F (MelodicEmissionTest, QuantisingSnapsToTheScaleAndStaysInTheRange)
{
    const struct
    {
        int root, mask, minNote, maxNote, note, expected;
    } cases[] = {
        { 0, cMajor, 48, 72, 61, 60 }, // a tie snaps down
        { 0, cMajor, 48, 72, 66, 65 },
        { 0, cMajor, 48, 72, 64, 64 },
        { 0, cMajor, 48, 72, 73, 72 }, // snapped onto the top of the range
        { 0, cMajor, 48, 71, 73, 71 }, // snapped above: the highest scale tone in range
        { 0, cMajor, 48, 70, 71, 69 },
        { 0, cMajor, 49, 72, 48, 50 },                 // snapped below: the lowest scale tone in range
        { 0, cMajor, 72, 49, 48, 50 },                 // inverted range
        { 0, cMajor, 61, 61, 61, 61 },                 // no scale tone in range: the range wins
        { 0, cMajor, 61, 61, 63, 61 },                 // snapped above it, the same: the walk stops at lo
        { 2, rotateMask (cMajor, 2), 48, 72, 60, 59 }, // D major: C snaps to B
        { 0, chromaticMask, 48, 72, 61, 61 },
        { 0, chromaticMask, 48, 72, 90, 90 }, // chromatic: no change at all
    };
    for (const auto& c : cases)
    {
        setScale (c.root, c.mask);
        setRange (c.minNote, c.maxNote);
        EXPECT_EQ (engine.quantiseToScaleInRange (c.note), c.expected)
            << c.note << " in " << c.minNote << ".." << c.maxNote << " mask " << c.mask;
    }
}

//==============================================================================
TEST_F (MelodicEmissionTest, ChordRootsFollowTheTableForTheLeadAndTheLowestInputNote)
{
    const struct
    {
        const char* what;
        int inputVoice, outputVoice;
        std::vector<int> heldInput;
        std::vector<StepInput::Event> stepInput;
        int lead, expected;
    } cases[] = {
        { "E, no input, melody: C wins the row upper 2, lower none", melodyVoice, melodyVoice, {}, {}, 64, 0 },
        { "E, no input, bass: E stays the root", melodyVoice, bassVoice, {}, {}, 64, 2 },
        { "D, no input, melody: G", melodyVoice, melodyVoice, {}, {}, 62, 4 },
        { "D, no input, bass", melodyVoice, bassVoice, {}, {}, 62, 1 },
        { "A, no input, melody: F", melodyVoice, melodyVoice, {}, {}, 69, 3 },
        { "E over an F below", melodyVoice, melodyVoice, { 53 }, {}, 64, 0 },
        { "E under an F above", melodyVoice, melodyVoice, { 77 }, {}, 64, 2 },
        { "the lowest held note counts", melodyVoice, melodyVoice, { 77, 53 }, {}, 64, 0 },
        { "a lower note-on of the step counts", melodyVoice, melodyVoice, { 77 }, { { true, 53, 90 } }, 64, 0 },
        { "a note-off of the step does not", melodyVoice, melodyVoice, { 77 }, { { false, 53, 0 } }, 64, 2 },
        { "a model listening to drums has no input note", drumsVoice, melodyVoice, { 77 }, {}, 64, 0 },
    };
    for (const auto& c : cases)
    {
        model.info.inputVoice = c.inputVoice;
        model.info.outputVoice = c.outputVoice;
        // The held notes are those heard in the step before; the step's own input comes on top.
        engine.input.reset();
        for (const int n : c.heldInput)
            engine.input.addToNextStep ({ true, n, 100 });
        engine.input.beginStep();
        engine.input.encodeMelodicStep (0);
        for (const auto& e : c.stepInput)
            engine.input.addToNextStep (e);
        engine.input.beginStep();

        const int degree = ((noteToDegree (c.lead, 0, cMajor) % 7) + 7) % 7;
        EXPECT_EQ (engine.chooseChordRootDegree (degree, c.lead, model, 0, cMajor), c.expected) << c.what;
    }
}

//==============================================================================
TEST_F (MelodicEmissionTest, AnEOverCMajorInTwoRanges)
{
    model.info.inputVoice = drumsVoice;
    const struct
    {
        int minNote, maxNote;
        std::vector<int> notes;
    } cases[] = {
        { 48, 72, { 64, 60, 67 } }, // inversion 0: C and G around the E
        { 62, 72, { 64, 72, 67 } }, // inversion 1 keeps two tones in range; 60 and 55 of inversion 2 none
    };
    for (const auto& c : cases)
    {
        engine.resetForPlaybackStart();
        engine.countBarLine(); // bar 0
        setRange (c.minNote, c.maxNote);
        const auto content = chordFor (64, 2);
        EXPECT_EQ (notesOf (content), c.notes) << c.minNote << ".." << c.maxNote;
        EXPECT_TRUE (content.hasChord);
        EXPECT_EQ (content.chordRootDegree, 0);
        EXPECT_EQ (engine.melodicVoice.getChordRootDegree(), 0);
        EXPECT_EQ (engine.melodicVoice.getChordRootBar(), 0);
        EXPECT_EQ (content.chordBaseNote, 64);
        EXPECT_EQ (content.voices, 3);
        EXPECT_EQ (content.inversion, 0); // the requested inversion, not the one chosen
        EXPECT_EQ (content.holdLength, 2);
        for (int i = 0; i < content.noteCount; ++i)
        {
            EXPECT_EQ (content.notes[i].duration, 16); // Hold: to the end of the bar
            EXPECT_EQ (content.notes[i].velocity, 100);
            EXPECT_EQ (content.notes[i].hitMask, 0);
        }
    }
}

TEST_F (MelodicEmissionTest, InversionsRaiseTheLowestTonesOrLowerTheChordAroundTheLead)
{
    setRange (24, 100); // every tone fits, so the requested inversion stands
    const struct
    {
        int voices, lead, inversion;
        std::vector<int> notes;
        int recorded;
    } cases[] = {
        { 3, 64, 0, { 64, 60, 67 }, 0 },     { 3, 64, 1, { 64, 72, 67 }, 1 },
        { 3, 64, 2, { 64, 60, 55 }, 2 },     // the lead is among the raised tones: all move down
        { 3, 64, 3, { 64, 60, 55 }, 2 },     // clamped to voices - 1
        { 4, 60, 0, { 60, 64, 67, 71 }, 0 }, // lead as root
        { 4, 60, 1, { 60, 52, 55, 59 }, 1 }, { 4, 60, 2, { 60, 64, 55, 59 }, 2 },
        { 4, 60, 3, { 60, 64, 67, 59 }, 3 }, { 2, 67, 0, { 67, 60 }, 0 }, // voices 2, lead as fifth: {0, 4}
        { 2, 67, 1, { 67, 72 }, 1 },
    };
    for (const auto& c : cases)
    {
        engine.resetForPlaybackStart();
        engine.countBarLine(); // bar 0
        set (ParameterIds::maxpoly, (float) c.voices);
        set (ParameterIds::inversion, (float) c.inversion);
        const auto content = chordFor (c.lead, 1);
        EXPECT_EQ (notesOf (content), c.notes) << "voices " << c.voices << " inversion " << c.inversion;
        EXPECT_EQ (content.inversion, c.recorded);
    }
}

// The tones of C are 60, 64, 67 and 71. Inversion 0 keeps only 60 beside the lead and inversion 1
// with 72, 67 and 71 keeps none. Lowering 71 to 59 leaves two tones in 58..66, so that wins over
// the requested inversion 0.
TEST_F (MelodicEmissionTest, TonesOutsideTheRangeAreDroppedNotFolded)
{
    setRange (58, 66);
    set (ParameterIds::maxpoly, 4);
    // Lead 64 as third of C: every inversion loses tones; the one that keeps most wins.
    const auto content = chordFor (64, 1);
    for (int i = 1; i < content.noteCount; ++i)
    {
        EXPECT_GE (content.notes[i].note, 58);
        EXPECT_LE (content.notes[i].note, 66);
    }
    EXPECT_EQ (notesOf (content), (std::vector<int> { 64, 60, 59 })) << "inversion 3: 60, 55 -> 60, 59 kept";
}

TEST_F (MelodicEmissionTest, ChromaticAndOtherSizedScalesBuildChordsInTheirOwnSteps)
{
    const struct
    {
        const char* what;
        int root, mask, lead;
        std::vector<int> notes;
        int rootDegree;
    } cases[] = {
        { "chromatic on D: D major, F# as third", 2, chromaticMask, 66, { 66, 62, 69 }, 0 },
        { "chromatic on D: F lies outside D major and is the root", 2, chromaticMask, 65, { 65, 67, 71 }, -1 },
        { "whole tone: stacked from the lead", 0, 1365, 64, { 64, 68, 72 }, -1 },
        { "eight tones: stacked from the lead", 0, 2925, 60, { 60, 63, 66 }, -1 },
    };
    for (const auto& c : cases)
    {
        engine.resetForPlaybackStart();
        engine.countBarLine(); // bar 0
        setScale (c.root, c.mask);
        const auto content = chordFor (c.lead, 1);
        EXPECT_EQ (notesOf (content), c.notes) << c.what;
        EXPECT_EQ (content.chordRootDegree, c.rootDegree) << c.what;
        EXPECT_EQ (engine.melodicVoice.getChordRootDegree(), c.rootDegree) << c.what;
        EXPECT_EQ (content.chordBaseNote, c.lead) << c.what;
    }
}

TEST_F (MelodicEmissionTest, TheChordRootStaysThroughTheBarWhileTheLeadIsRootThirdOrFifth)
{
    model.info.outputVoice = bassVoice; // without input a bass lead is its own root
    play (0, 64, 1);                    // E: root E
    EXPECT_EQ (engine.melodicVoice.getChordRootDegree(), 2);
    play (1, 71, 1); // B: the fifth of E, kept
    EXPECT_EQ (engine.melodicVoice.getChordRootDegree(), 2);
    play (2, 67, 1); // G: the third, kept
    EXPECT_EQ (engine.melodicVoice.getChordRootDegree(), 2);
    play (3, 65, 1); // F: not in the chord, chosen anew
    EXPECT_EQ (engine.melodicVoice.getChordRootDegree(), 3);
    play (16, 69, 1); // next bar: chosen anew, although A is the third of F
    EXPECT_EQ (engine.melodicVoice.getChordRootDegree(), 5);
    EXPECT_EQ (engine.melodicVoice.getChordRootBar(), 1);
}

TEST_F (MelodicEmissionTest, VoiceLeadingBreaksTiesBetweenInversions)
{
    // F over a held C chord (60, 64, 67): every inversion keeps two tones; inversion 2 moves least.
    play (0, 60, 1);
    EXPECT_EQ (heldNotes(), (std::vector<int> { 60, 64, 67 }));
    enterStep (8);
    const auto content = chordFor (65, 1, 8);
    EXPECT_EQ (engine.melodicVoice.getChordRootDegree(), 3);
    EXPECT_EQ (notesOf (content), (std::vector<int> { 65, 69, 60 }));
    EXPECT_EQ (content.inversion, 0);

    // Without a held chord the requested inversion wins the tie.
    engine.resetForPlaybackStart();
    engine.countBarLine(); // bar 0
    EXPECT_EQ (notesOf (chordFor (65, 1)), (std::vector<int> { 65, 69, 72 }));
}

TEST_F (MelodicEmissionTest, TheInversionSearchTriesAboveBeforeBelowAndKeepsTheFirstOfEqualCandidates)
{
    // Lead 64 as the third of C. Three voices: inversion 0 gives 60 67, 1 gives 72 67, 2 gives 60 55.
    // Four voices: 0 gives 60 67 71, 1 gives 72 67 71, 2 gives 60 55 59, 3 gives 60 67 59.
    model.info.inputVoice = drumsVoice;
    const struct
    {
        const char* what;
        int voices, inversion, minNote, maxNote;
        std::vector<int> notes;
    } cases[] = {
        { "1 keeps one tone, 2 and 0 two each: 2 is tried first and a tie keeps it", 3, 1, 55, 71, { 64, 60, 55 } },
        { "0 and 1 keep three tones: a tie keeps the requested one", 4, 0, 60, 72, { 64, 60, 67, 71 } },
        { "from 2: 3 keeps two, 1 three, then 0 three too, found later", 4, 2, 60, 72, { 64, 72, 67, 71 } },
    };
    for (const auto& c : cases)
    {
        engine.resetForPlaybackStart();
        engine.countBarLine(); // bar 0
        set (ParameterIds::maxpoly, (float) c.voices);
        set (ParameterIds::inversion, (float) c.inversion);
        setRange (c.minNote, c.maxNote);
        const auto content = chordFor (64, 1);
        EXPECT_EQ (notesOf (content), c.notes) << c.what;
        EXPECT_EQ (content.inversion, c.inversion) << c.what;
    }
}

TEST_F (MelodicEmissionTest, SmootherVoiceLeadingNeverMakesUpForATonePushedOutOfTheRange)
{
    // F over the held C chord (60, 64, 67) in the range 48..68: inversion 1 keeps 57 and 60, inversion 2
    // only 60, although it would move less.
    play (0, 60, 1);
    ASSERT_EQ (heldNotes(), (std::vector<int> { 60, 64, 67 }));
    setRange (48, 68);
    enterStep (8);
    EXPECT_EQ (notesOf (chordFor (65, 1, 8)), (std::vector<int> { 65, 57, 60 }));
}

TEST_F (MelodicEmissionTest, VoiceLeadingOnlyCountsAgainstAChordHeldWithTheSameRequestedInversion)
{
    // The C chord 60 64 67 is held with inversion 0; F is asked for with inversion 1. Every inversion of F
    // keeps both tones, and 2 (69 60) would move least, but the held chord was asked for with another
    // inversion: the requested one stands.
    play (0, 60, 1);
    ASSERT_EQ (heldNotes(), (std::vector<int> { 60, 64, 67 }));
    set (ParameterIds::inversion, 1);
    enterStep (8);
    const auto content = chordFor (65, 1, 8);
    EXPECT_EQ (engine.melodicVoice.getChordRootDegree(), 3);
    EXPECT_EQ (notesOf (content), (std::vector<int> { 65, 57, 60 }));
}

TEST_F (MelodicEmissionTest, AChordRootForgottenInAScaleWithoutRootsIsChosenAgainInTheSameBar)
{
    chordFor (64, 1, 0); // E in C major: root C
    ASSERT_EQ (engine.melodicVoice.getChordRootDegree(), 0);
    setScale (0, 1365); // whole tone: no chord roots
    chordFor (64, 1, 1);
    ASSERT_EQ (engine.melodicVoice.getChordRootDegree(), -1);
    setScale (0, cMajor);
    chordFor (62, 1, 2); // D, no input, melody: G from the row upper 1, lower none
    EXPECT_EQ (engine.melodicVoice.getChordRootDegree(), 4);
    EXPECT_EQ (engine.melodicVoice.getChordRootBar(), 0);
}

TEST_F (MelodicEmissionTest, ALeadOnAHeldToneIsSkippedWhenTheToneRingsAtLeastAsLong)
{
    play (0, 60, 1); // C chord, every tone held to step 16
    midiOut.clear();

    const auto exactly = play (14, 67, 2); // to step 16: the held G rings exactly as long
    EXPECT_FALSE (exactly.hasChord);
    EXPECT_TRUE (midiOut.isEmpty());
    EXPECT_EQ (heldNotes(), (std::vector<int> { 60, 64, 67 }));

    play (15, 67, 2); // to step 17: one step longer than the held G
    EXPECT_EQ (noteOffsOf (midiOut), (std::vector<int> { 67 }));
    EXPECT_EQ (noteOnsOf (midiOut), (std::vector<int> { 67 }));
    ASSERT_EQ (heldNotes(), (std::vector<int> { 60, 64, 67 }));
    EXPECT_EQ (engine.melodicVoice.getHeldVoice (2).endStep, 17);
}

TEST_F (MelodicEmissionTest, WithHoldSwitchedOffALeadNoteIsNotPlayedAsAHeldVoice)
{
    play (0, 64, 2); // held to step 16
    midiOut.clear();
    set (ParameterIds::chordhold, 0);
    enterStep (4);
    emit (leadNote (72, 2), 4);
    EXPECT_EQ (noteOnsOf (midiOut), (std::vector<int> { 72 }));
    EXPECT_TRUE (noteOffsOf (midiOut).empty()) << "no held lead is ended for it";
    EXPECT_EQ (heldNotes(), (std::vector<int> { 64, 60, 67 }));
    EXPECT_EQ (engine.melodicVoice.getSoundingNoteCount(), 1);
    EXPECT_EQ (history().back().length, 2.0);
}

//==============================================================================
TEST_F (MelodicEmissionTest, WithOneVoiceEveryLeadReleasesTheHeldChordAndStaysSingle)
{
    play (4, 64, 2);
    ASSERT_EQ (engine.melodicVoice.getHeldVoiceCount(), 3);
    midiOut.clear();

    set (ParameterIds::maxpoly, 1);
    enterStep (6);
    const auto content = chordFor (67, 2, 6);
    EXPECT_EQ (notesOf (content), (std::vector<int> { 67 }));
    EXPECT_FALSE (content.hasChord);
    EXPECT_EQ (engine.melodicVoice.getHeldVoiceCount(), 0);
    EXPECT_EQ (engine.melodicVoice.getHeldChordBar(), -1);
    EXPECT_EQ (noteOffsOf (midiOut), (std::vector<int> { 64, 60, 67 }));
    EXPECT_TRUE (queuedNoteOffs (engine).empty());

    emit (content, 6);
    EXPECT_EQ (noteOnsOf (midiOut), (std::vector<int> { 67 }));
    EXPECT_EQ (engine.melodicVoice.getHeldVoiceCount(), 0);
    EXPECT_EQ (engine.melodicVoice.getSoundingNoteCount(), 1);
    for (const auto& n : history())
        EXPECT_EQ (n.length, 2.0); // the chord from step 4 to 6, the new note its own length
}

TEST_F (MelodicEmissionTest, HoldKeepsTheChordToTheBarEndUnderNewLeadNotes)
{
    play (4, 64, 2);
    EXPECT_EQ (noteOnsOf (midiOut), (std::vector<int> { 64, 60, 67 }));
    EXPECT_EQ (heldNotes(), (std::vector<int> { 64, 60, 67 }));
    EXPECT_EQ (engine.melodicVoice.getHoldUntilStep(), 6);
    EXPECT_EQ (engine.melodicVoice.getHeldChordUntilStep(), 16);
    EXPECT_EQ (engine.melodicVoice.getReferenceNote(), 64);
    for (const auto& n : history())
        EXPECT_EQ (n.length, -1.0);
    // Note-offs queued five samples before the bar end.
    for (const auto* holder : engine.getQueuedEvents())
        EXPECT_EQ (holder->message.getTimeStamp(), 16.0 * samplesPerStep - 5.0);

    // A lead on a chord tone that rings long enough is not sent again.
    midiOut.clear();
    const auto repeated = play (6, 67, 2);
    EXPECT_EQ (notesOf (repeated), (std::vector<int> { 67 }));
    EXPECT_FALSE (repeated.hasChord);
    EXPECT_TRUE (midiOut.isEmpty());
    EXPECT_EQ (heldNotes(), (std::vector<int> { 64, 60, 67 }));

    // A new lead in the same chord ends the previous lead and rings to the bar end; the tones ring on.
    midiOut.clear();
    play (8, 72, 2);
    const auto events = eventsOf (midiOut);
    ASSERT_EQ (events.size(), 2u) << events;
    EXPECT_TRUE (events[0].message.isNoteOff());
    EXPECT_EQ (events[0].message.getNoteNumber(), 64);
    EXPECT_TRUE (events[1].message.isNoteOn());
    EXPECT_EQ (events[1].message.getNoteNumber(), 72);
    EXPECT_EQ (heldNotes(), (std::vector<int> { 60, 67, 72 }));
    EXPECT_EQ (engine.melodicVoice.getHeldVoice (2).endStep, 16);
    EXPECT_TRUE (engine.melodicVoice.getHeldVoice (2).lead);
    EXPECT_EQ (queuedNoteOffs (engine), (std::vector<int> { 60, 67, 72 }));
    EXPECT_EQ (engine.melodicVoice.getHoldUntilStep(), 10); // the generator waits for the decoded length only

    const auto lead = history();
    ASSERT_EQ (lead.size(), 4u);
    EXPECT_EQ (lead[0].length, 4.0); // 64 from step 4 to 8
    EXPECT_EQ (lead[3].length, -1.0);

    // The next bar: the step driver retires them all; nothing is held.
    enterStep (16);
    EXPECT_EQ (engine.melodicVoice.getHeldVoiceCount(), 0);
    const auto closed = history();
    EXPECT_EQ (closed[1].length, 12.0);
    EXPECT_EQ (closed[2].length, 12.0);
    EXPECT_EQ (closed[3].length, 8.0);

    midiOut.clear();
    const auto next = chordFor (72, 2, 16);
    EXPECT_TRUE (next.hasChord); // built anew
    emit (next, 16);
    EXPECT_EQ (noteOnsOf (midiOut).size(), 3u);
}

TEST_F (MelodicEmissionTest, ANewChordInTheBarReleasesTheHeldOne)
{
    play (0, 64, 2);
    midiOut.clear();
    const auto content = play (4, 65, 2); // F: a new chord root
    EXPECT_TRUE (content.hasChord);
    EXPECT_EQ (noteOffsOf (midiOut), (std::vector<int> { 64, 60, 67 }));
    EXPECT_EQ (noteOnsOf (midiOut), notesOf (content));
    EXPECT_EQ (heldNotes(), notesOf (content));
    EXPECT_EQ (engine.melodicVoice.getHeldChordNoteCount(), 3);
    EXPECT_EQ (queuedNoteOffs (engine), notesOf (content));
}

TEST_F (MelodicEmissionTest, WithoutHoldChordsAreOrdinaryNotes)
{
    set (ParameterIds::chordhold, 0);
    const auto content = play (4, 64, 2);
    EXPECT_EQ (notesOf (content), (std::vector<int> { 64, 60, 67 }));
    for (int i = 0; i < content.noteCount; ++i)
        EXPECT_EQ (content.notes[i].duration, 2);
    EXPECT_EQ (engine.melodicVoice.getHeldVoiceCount(), 0);
    EXPECT_EQ (engine.melodicVoice.getSoundingNoteCount(), 3);
    for (const auto& n : history())
        EXPECT_EQ (n.length, 2.0);

    const auto again = play (6, 64, 2); // the same chord is built again, not reused
    EXPECT_TRUE (again.hasChord);
    EXPECT_EQ (noteOnsOf (midiOut).size(), 6u);
}

TEST_F (MelodicEmissionTest, TenVoicesAtMost)
{
    setRange (0, 127);
    set (ParameterIds::maxpoly, 10);
    const auto content = play (0, 60, 1);
    EXPECT_EQ (content.noteCount, 10);
    EXPECT_EQ (notesOf (content), (std::vector<int> { 60, 64, 67, 71, 74, 77, 81, 84, 88, 91 }));
    EXPECT_EQ (engine.melodicVoice.getHeldVoiceCount(), 10);
    EXPECT_EQ (engine.melodicVoice.getHeldChordNoteCount(), 10);

    // A content holding more entries than the voices asked for sends only the first ones, lead first.
    set (ParameterIds::maxpoly, 4);
    midiOut.clear();
    enterStep (4);
    engine.releaseHeldVoices (midiOut, timingAt (4), -1, false);
    midiOut.clear();
    emit (content, 4);
    EXPECT_EQ (noteOnsOf (midiOut), (std::vector<int> { 60, 64, 67, 71 }));
    EXPECT_EQ (engine.melodicVoice.getHeldVoiceCount(), 4);
}

// Folding and quantising can bring different entries to one pitch: 76 - 12 = 64, and 65 lies
// between 64 and 66 and snaps down. A second note-on of one key would leave two note-offs for one
// note.
TEST_F (MelodicEmissionTest, EntriesThatLandOnOnePitchAreSentOnce)
{
    auto content = leadNote (64, 2);
    content.noteCount = 3;
    content.notes[1] = { 76, 2, 90, 0 }; // folds to 64
    content.notes[2] = { 65, 2, 90, 0 };
    set (ParameterIds::chordhold, 0);
    setScale (0, 1365); // whole tone: 65 quantises to 64
    emit (content, 0);
    EXPECT_EQ (noteOnsOf (midiOut), (std::vector<int> { 64 }));
    EXPECT_EQ (history().size(), 1u);
}

TEST_F (MelodicEmissionTest, DensityDropsAStepButItStillHoldsAndMovesTheReference)
{
    const struct
    {
        int voice, stepInBar;
        float density;
        bool sounds;
    } cases[] = {
        { bassVoice, 4, 3.0f / 16, false }, // ranks at step 4: bass 5, melody 2, fx 2
        { melodyVoice, 4, 3.0f / 16, true },   { fxVoice, 4, 3.0f / 16, true },
        { bassVoice, 3, 10.0f / 16, true }, // step 3: 9, 10, 9
        { melodyVoice, 3, 10.0f / 16, false }, { fxVoice, 3, 10.0f / 16, true },
        { bassVoice, 7, 9.0f / 16, true },                                        // step 7: 8, 8, 10
        { fxVoice, 7, 9.0f / 16, false },      { melodyVoice, 0, 0.0313f, true }, // 0.5008: threshold 1 keeps rank 0
        { melodyVoice, 0, 0.03f, false },                                         // 0.48: threshold 0
        { melodyVoice, 1, 1.0f, true },
    };
    for (const auto& c : cases)
    {
        engine.resetForPlaybackStart();
        engine.countBarLine(); // bar 0
        midiOut.clear();
        set (ParameterIds::density, c.density);
        set (ParameterIds::maxpoly, 1);
        auto content = leadNote (76, 3); // folds to 64
        emit (content, c.stepInBar, c.voice);
        EXPECT_EQ (! midiOut.isEmpty(), c.sounds) << "voice " << c.voice << " step " << c.stepInBar;
        EXPECT_EQ (history().size(), c.sounds ? 1u : 0u);
        EXPECT_EQ (engine.melodicVoice.getHoldUntilStep(), c.stepInBar + 3);
        EXPECT_EQ (engine.melodicVoice.getReferenceNote(), 64);
    }
}

TEST_F (MelodicEmissionTest, ADroppedChordStillReleasesTheHeldOne)
{
    play (0, 64, 2);
    midiOut.clear();
    set (ParameterIds::density, 0.5f); // melody step 1 has rank 15
    const auto content = play (1, 65, 2);
    EXPECT_TRUE (content.hasChord);
    EXPECT_EQ (noteOffsOf (midiOut), (std::vector<int> { 64, 60, 67 }));
    EXPECT_TRUE (noteOnsOf (midiOut).empty());
    EXPECT_EQ (engine.melodicVoice.getHeldVoiceCount(), 0);
    EXPECT_EQ (engine.melodicVoice.getHeldChordBar(), -1);
    EXPECT_EQ (engine.melodicVoice.getReferenceNote(), 65);
}

TEST_F (MelodicEmissionTest, EmptyAndRestStepsDoNothing)
{
    StepContent empty;
    emit (empty, 0);
    auto zeroLength = leadNote (64, 0);
    emit (zeroLength, 0);
    EXPECT_TRUE (midiOut.isEmpty());
    EXPECT_EQ (engine.melodicVoice.getReferenceNote(), -1);
    EXPECT_EQ (engine.melodicVoice.getHoldUntilStep(), std::numeric_limits<std::int64_t>::min());
}

TEST_F (MelodicEmissionTest, DrumStepsHoldTheGeneratorOneStepOnlyWhenTheyHit)
{
    StepContent hits;
    hits.holdLength = 1;
    hits.noteCount = 1;
    hits.notes[0] = { 0, 1, 100, 0x3 };
    engine.emitStepContent (hits, drumsVoice, 0, playingAtStep (5), midiOut, timingAt (5), sampleRate);
    EXPECT_EQ (engine.melodicVoice.getHoldUntilStep(), 6);
    EXPECT_EQ (engine.melodicVoice.getReferenceNote(), -1); // drums leave the melodic state alone

    StepContent forcedOnly;
    engine.emitStepContent (forcedOnly, drumsVoice, 0x1, playingAtStep (8), midiOut, timingAt (8), sampleRate);
    EXPECT_EQ (engine.melodicVoice.getHoldUntilStep(), 6);
    EXPECT_TRUE (queuedNoteOffs (engine).empty()); // nothing on the melodic channel
}

//==============================================================================
TEST_F (MelodicEmissionTest, ReleasingFindsTheQueuedNoteOffOrOnlyClosesTheRecord)
{
    play (0, 64, 2);
    changeHeldVoice (2, [] (HeldVoice& v) { v.lead = true; }); // so that leadOnly selects two voices: 64 and 67

    midiOut.clear();
    engine.releaseHeldVoices (midiOut, timingAt (3, 250), -1, true);
    const auto events = eventsOf (midiOut);
    ASSERT_EQ (events.size(), 2u) << events;
    for (const auto& e : events)
    {
        EXPECT_EQ (e.sample, 250);
        EXPECT_EQ (e.message.getRawData()[0], 0x80);
        EXPECT_EQ (e.message.getVelocity(), 0);
    }
    EXPECT_EQ (noteOffsOf (midiOut), (std::vector<int> { 64, 67 }));
    EXPECT_EQ (heldNotes(), (std::vector<int> { 60 }));
    EXPECT_EQ (engine.melodicVoice.getHeldChordBar(), 0); // a partial release keeps the chord
    EXPECT_EQ (queuedNoteOffs (engine), (std::vector<int> { 60 }));

    // Nothing queued any more: the record still closes, nothing is sent.
    engine.clearQueue();
    midiOut.clear();
    engine.releaseHeldVoices (midiOut, timingAt (5), 60, false);
    EXPECT_TRUE (midiOut.isEmpty());
    EXPECT_EQ (engine.melodicVoice.getHeldVoiceCount(), 0);
    EXPECT_EQ (engine.melodicVoice.getHeldChordBar(), 0);
    for (const auto& n : history())
        EXPECT_EQ (n.length, n.note == 60 ? 5.0 : 3.0);

    engine.releaseHeldVoices (midiOut, timingAt (5), -1, false);
    EXPECT_EQ (engine.melodicVoice.getHeldChordBar(), -1);
}

TEST_F (MelodicEmissionTest, AVoiceReleasedAfterItsEndStepIsRecordedAsEndingThere)
{
    play (4, 64, 2); // held to step 16
    midiOut.clear();
    engine.releaseHeldVoices (midiOut, timingAt (20), -1, false);
    for (const auto& n : history())
        EXPECT_EQ (n.length, 12.0) << n.note;
}

TEST_F (MelodicEmissionTest, AReleaseTakesOnlyAChannelOneNoteOffOfItsNote)
{
    play (0, 64, 2);
    juce::MidiBuffer other;
    engine.scheduleNote (10, 60, 100, playingAtStep (0), other, 0, 32, 1, sampleRate, 0.0); // drums
    engine.queueEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0), 100.0);

    midiOut.clear();
    engine.releaseHeldVoices (midiOut, timingAt (1), 60, false);
    EXPECT_EQ (noteOffsOf (midiOut), (std::vector<int> { 60 }));
    // The velocity-0 note-on came first in the queue and was taken; the chord's own note-off and the
    // drum note-off stay.
    int drumNoteOffs = 0;
    for (const auto* holder : engine.getQueuedEvents())
        drumNoteOffs += holder->message.getChannel() == 10 ? 1 : 0;
    EXPECT_EQ (drumNoteOffs, 1);
    EXPECT_EQ (queuedNoteOffs (engine), (std::vector<int> { 64, 60, 67 }));
}

TEST_F (MelodicEmissionTest, CuttingLeadNotesEndsThemNowAndKeepsTheChordTones)
{
    play (4, 64, 2);
    play (8, 72, 2); // a held lead over the chord
    ASSERT_EQ (heldNotes(), (std::vector<int> { 60, 67, 72 }));

    midiOut.clear();
    engine.cutLeadNotes (midiOut, timingAt (10, 40));
    EXPECT_EQ (noteOffsOf (midiOut), (std::vector<int> { 72 }));
    EXPECT_EQ (heldNotes(), (std::vector<int> { 60, 67 }));
    EXPECT_EQ (queuedNoteOffs (engine), (std::vector<int> { 60, 67 }));
    EXPECT_EQ (engine.melodicVoice.getHoldUntilStep(), 10);
    EXPECT_EQ (history().back().length, 2.0);
}

TEST_F (MelodicEmissionTest, CuttingLeadNotesEndsSoundingNotes)
{
    set (ParameterIds::maxpoly, 1);
    play (0, 64, 4);
    play (4, 67, 6);
    ASSERT_EQ (engine.melodicVoice.getSoundingNoteCount(), 1);

    midiOut.clear();
    engine.cutLeadNotes (midiOut, timingAt (6, 10));
    // Sent in reverse queue order: the note-off of 64 is still queued here, since no block emitted it.
    EXPECT_EQ (noteOffsOf (midiOut), (std::vector<int> { 67, 64 }));
    EXPECT_TRUE (queuedNoteOffs (engine).empty());
    EXPECT_EQ (engine.melodicVoice.getSoundingNoteCount(), 0);
    EXPECT_EQ (engine.melodicVoice.getHoldUntilStep(), 6);
    const auto notes = history();
    EXPECT_EQ (notes[0].length, 4.0); // ended before step 6: unchanged
    EXPECT_EQ (notes[1].length, 2.0);
}

TEST_F (MelodicEmissionTest, RetiringDropsEndedVoicesInOrderAndClosesTheirRecords)
{
    play (4, 64, 2);
    changeHeldVoice (0, [] (HeldVoice& v) { v.endStep = 7; });
    changeHeldVoice (2, [] (HeldVoice& v) { v.endStep = 9; });

    engine.retireEndedHeldVoices (8, false);
    EXPECT_EQ (heldNotes(), (std::vector<int> { 60, 67 }));
    EXPECT_FALSE (queuedNoteOffs (engine).empty()); // no MIDI, the queue is untouched
    EXPECT_EQ (history()[0].length, 3.0);

    engine.retireEndedHeldVoices (9, false);
    EXPECT_EQ (heldNotes(), (std::vector<int> { 60 }));

    engine.retireEndedHeldVoices (11, true); // all, at its end step or now, whichever is first
    EXPECT_EQ (engine.melodicVoice.getHeldVoiceCount(), 0);
    const auto notes = history();
    EXPECT_EQ (notes[1].length, 7.0);
    EXPECT_EQ (notes[2].length, 5.0);
}

TEST_F (MelodicEmissionTest, TheChordStageAndTheReleasesAllocateNothing)
{
    setRange (0, 127);
    set (ParameterIds::maxpoly, 10);
    play (0, 60, 1);
    midiOut.ensureSize (4096);
    enterStep (4);

    olvanto::test::ScopedAllocationCount allocations;
    auto content = chordFor (65, 1, 4); // a new root: searched with voice leading
    engine.releaseHeldVoices (midiOut, timingAt (4), 64, false);
    engine.cutLeadNotes (midiOut, timingAt (4));
    engine.releaseHeldVoices (midiOut, timingAt (4), -1, false);
    engine.retireEndedHeldVoices (5, true);
    EXPECT_EQ (allocations.count(), 0);
    EXPECT_EQ (content.noteCount, 10);
}

//==============================================================================
// Whole runs: every note-on gets its note-off, whatever the settings.
class MelodicRunTest : public MelodicEmissionTest, public ::testing::WithParamInterface<std::tuple<int, bool, int>>
{
};

TEST_P (MelodicRunTest, NoNoteIsLeftSounding)
{
    const auto [voices, hold, inversion] = GetParam();
    set (ParameterIds::maxpoly, (float) voices);
    set (ParameterIds::chordhold, hold ? 1.0f : 0.0f);
    set (ParameterIds::inversion, (float) inversion);
    set (ParameterIds::density, 0.75f);
    setRange (52, 70);

    juce::Random random (voices * 100 + inversion * 10 + (hold ? 1 : 0));
    NoteLedger ledger;
    StepContent stored;
    for (std::int64_t step = 0; step < 96; ++step)
    {
        midiOut.clear();
        enterStep (step);
        const auto timing = timingAt (step);
        const int action = random.nextInt (10);
        if (action == 0 && stored.noteCount > 0)
        {
            // A replayed step, as the keep-bars memory plays it.
            if (step < engine.melodicVoice.getHoldUntilStep())
                engine.cutLeadNotes (midiOut, timing);
            if (voices < 2 || ! hold)
                engine.releaseHeldVoices (midiOut, timing, -1, false);
            emit (stored, step);
        }
        else if (step >= engine.melodicVoice.getHoldUntilStep() && action < 8)
        {
            if (random.nextInt (6) == 0)
                setScale (random.nextInt (12), random.nextBool() ? chromaticMask : rotateMask (1453, 3));
            const auto content = chordFor (40 + random.nextInt (40), 1 + random.nextInt (6), step);
            emit (content, step);
            stored = content;
        }
        engine.emitDueEvents (samplesPerStep, playingAtStep (step), midiOut);
        ledger.add (midiOut);
        EXPECT_LE (engine.melodicVoice.getHeldVoiceCount(), 10);
        EXPECT_EQ (ledger.strayNoteOffs, 0) << "step " << step;
    }

    midiOut.clear();
    engine.flushNoteOffs (midiOut);
    engine.retireEndedHeldVoices (96, true);
    ledger.add (midiOut);

    EXPECT_GT (ledger.noteOns, 20);
    EXPECT_EQ (ledger.stuck(), 0);
    EXPECT_EQ (ledger.strayNoteOffs, 0);
    EXPECT_EQ (engine.melodicVoice.getHeldVoiceCount(), 0);
    for (const auto& n : history())
    {
        EXPECT_GE (n.length, 0.0) << "note " << n.note << " at " << n.start;
    }
}

// Four voice counts, hold on and off and two inversions make 16 runs. One voice covers the path
// without chords, ten the upper limit.
INSTANTIATE_TEST_SUITE_P (VoicesHoldAndInversion, MelodicRunTest,
                          ::testing::Combine (::testing::Values (1, 3, 4, 10), ::testing::Bool(),
                                              ::testing::Values (0, 2)));

//==============================================================================
TEST (MelodicEmissionTransport, StoppingEndsHeldVoicesAtTheStepAfterTheCurrentOne)
{
    OlvantoAudioProcessor processor;
    EngineInspector engine { processor.engine };
    BlockDriver driver { processor, sampleRate, 512 };
    processor.setParameterPlainValue (ParameterIds::maxpoly, 3);
    processor.publishedScale.publish (0, cMajor);

    // Start playing just before step 36 (stepInBar 4).
    driver.playHead.timeInSamples = juce::int64 { 36 * samplesPerStep - 100 };
    driver.setPlaying (true);
    NoteLedger ledger;
    for (const auto& e : driver.process (512))
        ledger.add (e.message);
    ASSERT_EQ (engine.getStepIndex(), 36);
    ASSERT_EQ (engine.getBarCounter(), -1) << "no bar line yet";
    for (int bar = 0; bar <= 2; ++bar)
        engine.countBarLine(); // as if played from bar 0: step 36 lies in bar 2

    // The step's chord, emitted into the block's output as the generator would do inside the block.
    Model model;
    model.info.outputVoice = melodyVoice;
    juce::MidiBuffer stepOut;
    const StepTiming timing { 100, 36, 4 };
    auto blockPosition = playingAtStep (36);
    blockPosition.setTimeInSamples (36 * samplesPerStep - 100);
    auto content = leadNote (64, 2);
    engine.buildChord (content, model, stepOut, timing);
    engine.emitStepContent (content, melodyVoice, 0, blockPosition, stepOut, timing, sampleRate);
    ledger.add (stepOut);
    ASSERT_EQ (ledger.noteOns, 3);
    ASSERT_EQ (engine.melodicVoice.getHeldVoiceCount(), 3);
    EXPECT_EQ (engine.melodicVoice.getHeldVoice (0).endStep, 48);

    // Play on into step 37, then stop.
    while (engine.getStepIndex() < 37)
        for (const auto& e : driver.process (512))
            ledger.add (e.message);
    EXPECT_EQ (ledger.stuck(), 3);
    driver.setPlaying (false);
    for (const auto& e : driver.process (512))
        ledger.add (e.message);

    EXPECT_EQ (ledger.stuck(), 0);
    EXPECT_EQ (ledger.strayNoteOffs, 0);
    EXPECT_EQ (engine.melodicVoice.getHeldVoiceCount(), 0);
    const auto notes = processor.generatedNotes.getNotesInRange (-1.0e9, 1.0e9);
    ASSERT_EQ (notes.size(), 3u);
    for (const auto& n : notes)
    {
        EXPECT_EQ (n.start, 36.0);
        EXPECT_EQ (n.length, 2.0);
    }
}
