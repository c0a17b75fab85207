/*
 * Checks how MidiUtils turns a host position and tempo into step lengths and step boundaries, and
 * how it holds timed MIDI messages until a block reaches them. The timing tests call static
 * functions with tables of positions. The queue tests give each case a fresh MidiUtils, put
 * messages in through scheduleNote or queueEvent, and then read both the output buffer and what
 * stays queued. Queued times are absolute samples on the host's timeline, while times in an output
 * buffer are offsets from the block's start, so emitDueEvents needs the position of the block it
 * fills.
 */
#include "processor/emission/MidiUtils.h"

#include "support/AllocationCounter.h"
#include "support/MidiEvents.h"

#include <gtest/gtest.h>

#include <limits>

using olvanto::test::eventsOf;
using Position = vorn::MidiUtils::Position;

namespace
{
// The expected sample counts below rest on this rate: at 120 BPM a beat lasts 48000 * 60 / 120 =
// 24000 samples, so a 16th lasts 6000 and a 32nd 3000.
constexpr double rate = 48000.0;

// Sets the time in samples and the tempo and leaves the other fields of the position unset, so the
// results checked here can't depend on a bar position or a time signature from the host.
Position at (juce::int64 timeInSamples, double bpm = 120.0)
{
    juce::AudioPlayHead::PositionInfo info;
    info.setTimeInSamples (timeInSamples);
    info.setBpm (bpm);
    return info;
}

// Differs from an empty Position: the host is there and gives a tempo, but its time in samples is
// unset. Code that reads the time has to handle this case apart from having no position at all.
Position withoutTime (double bpm = 120.0)
{
    juce::AudioPlayHead::PositionInfo info;
    info.setBpm (bpm);
    return info;
}

// Lists the time stamps in queue order, fractions included, so a comparison with a list checks the
// times and their order at once.
std::vector<double> queuedTimes (const vorn::MidiUtils& utils)
{
    std::vector<double> times;
    for (const auto* holder : utils.getQueuedEvents())
        times.push_back (holder->message.getTimeStamp());
    return times;
}
} // namespace

TEST (MidiUtilsTiming, GridUnitsFollowTheHostTempoOr120)
{
    const struct
    {
        Position position;
        // The unit is the bar of four beats divided by this number. At 90 BPM a beat is 32000
        // samples and the bar 128000, so 16 units give 8000 samples each.
        int unitsPerBar;
        double expected;
    } cases[] = {
        { at (0), 16, 6000.0 },              // a 16th at 120 BPM
        { at (0), 32, 3000.0 },              // a 32nd at 120 BPM
        { at (0, 90.0), 16, 8000.0 },        // a 16th at 90 BPM
        { Position(), 16, 6000.0 },          // no position: 120 BPM
        { withoutTime (60.0), 16, 12000.0 }, // the tempo alone is enough
        // A tempo no grid can be built on counts as none.
        { at (0, 0.0), 16, 6000.0 },
        { at (0, -90.0), 16, 6000.0 },
        { at (0, std::numeric_limits<double>::quiet_NaN()), 16, 6000.0 },
        { at (0, std::numeric_limits<double>::infinity()), 16, 6000.0 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (vorn::MidiUtils::samplesPerStep (rate, c.position, c.unitsPerBar), c.expected);
}

TEST (MidiUtilsTiming, StepBoundariesInsideBlocks)
{
    const struct
    {
        const char* what;
        Position position;
        int numSamples;
        // An offset of -1 means that no boundary falls in the block. Tell this by the offset, not
        // by the step: the cases with negative time report step -1 together with a real offset.
        int offset;
        // Counted from the timeline's zero and wrapped at the units per bar with the sign kept.
        // Time 95900 reaches boundary 16 after 100 samples and reports 16 % 16 = 0, while the
        // boundary at -6000 reports -1.
        int stepInBar;
    } cases[] = {
        { "time 0 reports sample 0, step 0", at (0), 512, 0, 0 },
        { "no position reports sample 0, step 0", Position(), 512, 0, 0 },
        { "no time in samples reports sample 0, step 0", withoutTime(), 512, 0, 0 },
        { "block covering sample 6000", at (5632), 512, 368, 1 },
        { "block starting on the boundary reports none", at (6000), 512, -1, -1 },
        { "boundary on the next block's first sample is clamped to the last", at (5488), 512, 511, 1 },
        { "block before any boundary", at (512), 512, -1, -1 },
        { "step in bar wraps at 16", at (16 * 6000 - 100), 512, 100, 0 },
        { "step in bar 15", at (15 * 6000 - 1), 512, 1, 15 },
        { "negative time keeps the sign of the step", at (-6512), 512, 511, -1 },
        { "negative time inside a step", at (-9000), 4000, 3000, -1 },
        { "block ending just before step zero", at (-512), 512, 511, 0 },
    };
    for (const auto& c : cases)
    {
        // A boundary on the block's end is counted in this block: from 5488 it lies 512 samples on
        // and is pulled back to 511. The block starting at 6000 then reports none, so step 1 isn't
        // played twice.
        const auto b = vorn::MidiUtils::nextStepBoundary (rate, c.numSamples, c.position, 16);
        EXPECT_EQ (b.sampleOffset, c.offset) << c.what;
        EXPECT_EQ (b.stepInBar, c.stepInBar) << c.what;
    }

    // 32nds at 100 BPM and 44100 Hz last 3307.5 samples: the boundary 2307.5 samples in rounds away from zero.
    const auto half = vorn::MidiUtils::nextStepBoundary (44100.0, 2600, at (1000, 100.0), 32);
    // The block of 2600 samples is long enough to hold offset 2308, so this value shows the
    // rounding and not the clamp to the last sample.
    EXPECT_EQ (half.sampleOffset, 2308);
    EXPECT_EQ (half.stepInBar, 1);
}

TEST (MidiUtilsQueue, ScheduledNotesEndFiveSamplesBeforeTheirLastUnit)
{
    // The note-off time is block start + offset + (delay + length) * unit - 5. For the delayed
    // case that is 6000 + 10 + (0.5 + 1) * 6000 - 5 = 15005. The five samples leave a gap before a
    // note that starts on the next unit.
    const struct
    {
        const char* what;
        Position position;
        int offset;
        int unitsPerBar;
        int length;
        // Measured in grid units, not samples. A negative delay can't move the note-on before its
        // offset, but it still shortens the note: (-0.25 + 1) * 6000 - 5 = 4495.
        double delay;
        double queuedOnAt; // -1: the note-on goes straight out
        double noteOffAt;
    } cases[] = {
        { "16th note of length 2 at offset 100", at (0), 100, 16, 2, 0.0, -1.0, 12095.0 },
        { "drum hit of one 32nd", at (0), 0, 32, 1, 0.0, -1.0, 2995.0 },
        { "drum hit late in the timeline", at (96000), 40, 32, 1, 0.0, -1.0, 96000.0 + 40 + 2995 },
        { "delayed by half a unit", at (6000), 10, 16, 1, 0.5, 6000.0 + 10 + 3000, 6000.0 + 10 + 9000 - 5 },
        { "no position: block start 0, 120 BPM", Position(), 7, 16, 4, 0.0, -1.0, 24002.0 },
        { "negative delay still goes out now", at (0), 0, 16, 1, -0.25, -1.0, 4495.0 },
    };
    for (const auto& c : cases)
    {
        vorn::MidiUtils utils;
        juce::MidiBuffer out;
        utils.scheduleNote (1, 60, 100, c.position, out, c.offset, c.unitsPerBar, c.length, rate, c.delay);

        const auto sent = eventsOf (out);
        const auto queued = queuedTimes (utils);
        if (c.queuedOnAt < 0)
        {
            // Without a positive delay the note-on is written to the buffer at its offset during
            // the call, and the note-off alone waits in the queue.
            ASSERT_EQ (sent.size(), 1u) << c.what;
            EXPECT_TRUE (sent[0].message.isNoteOn()) << c.what;
            EXPECT_EQ (sent[0].sample, c.offset) << c.what;
            ASSERT_EQ (queued.size(), 1u) << c.what;
            EXPECT_DOUBLE_EQ (queued[0], c.noteOffAt) << c.what;
        }
        else
        {
            // A delayed note writes nothing yet. Both of its messages wait in the queue, the
            // note-on first, and leave through a later emitDueEvents.
            EXPECT_TRUE (sent.empty()) << c.what;
            ASSERT_EQ (queued.size(), 2u) << c.what;
            EXPECT_TRUE (utils.getQueuedEvents().getEventPointer (0)->message.isNoteOn()) << c.what;
            EXPECT_DOUBLE_EQ (queued[0], c.queuedOnAt) << c.what;
            EXPECT_DOUBLE_EQ (queued[1], c.noteOffAt) << c.what;
        }
        // Passing false leaves out note-ons of velocity 0, so the queued message must have a real
        // note-off status.
        EXPECT_TRUE (utils.getQueuedEvents().getEventPointer ((int) queued.size() - 1)->message.isNoteOff (false))
            << c.what;
    }
}

TEST (MidiUtilsQueue, MessageBytesAreClampedIntoMidi)
{
    // The three values are limited in different ways. The channel is clamped to 1..16, so -5
    // becomes 1 and 17 becomes 16. The note keeps its low seven bits, so 200 becomes 72 and -1
    // becomes 127. The velocity is first cut to eight bits and then capped at 127, so 255 becomes
    // 127 but 300 becomes 44.
    const struct
    {
        int channel, note, velocity;
        int status, noteByte, velocityByte;
    } cases[] = {
        { 1, 60, 100, 0x90, 60, 100 },  { 10, 36, 127, 0x99, 36, 127 }, { 0, 60, 100, 0x90, 60, 100 },
        { 17, 60, 100, 0x9F, 60, 100 }, { -5, 60, 100, 0x90, 60, 100 }, { 1, 200, 100, 0x90, 200 & 0x7F, 100 },
        { 1, 60, 128, 0x90, 60, 127 },  { 1, 60, 255, 0x90, 60, 127 },  { 1, 60, 300, 0x90, 60, 300 & 0xFF },
        { 16, -1, 0, 0x9F, 127, 0 },
    };
    for (const auto& c : cases)
    {
        vorn::MidiUtils utils;
        juce::MidiBuffer out;
        utils.scheduleNote (c.channel, c.note, c.velocity, at (0), out, 0, 16, 1, rate, 0.0);
        const auto sent = eventsOf (out);
        ASSERT_EQ (sent.size(), 1u);
        // The pointer leads into the message held by sent, which therefore has to stay alive while
        // the bytes are read.
        const auto* on = sent[0].message.getRawData();
        EXPECT_EQ (on[0], c.status) << c.channel << "/" << c.note << "/" << c.velocity;
        EXPECT_EQ (on[1], c.noteByte) << c.channel << "/" << c.note << "/" << c.velocity;
        EXPECT_EQ (on[2], c.velocityByte) << c.channel << "/" << c.note << "/" << c.velocity;

        // The note-off must carry the same limited channel and key as the note-on. With the raw
        // values it would end another key and leave the sounding one hanging.
        const auto* off = utils.getQueuedEvents().getEventPointer (0)->message.getRawData();
        EXPECT_EQ (off[0], 0x80 | (c.status & 0x0F));
        EXPECT_EQ (off[1], c.noteByte);
        EXPECT_EQ (off[2], 0);
    }
}

TEST (MidiUtilsQueue, DueEventsLeaveInQueueOrderAtTheirNearestSample)
{
    vorn::MidiUtils utils;
    // The time is an absolute sample on the host's timeline. The calls below are out of time order
    // on purpose, as the queue has to sort them.
    auto queue = [&utils] (int note, double time) { utils.queueEvent (juce::MidiMessage::noteOff (1, note), time); };
    queue (1, 1100.4); // offset 100
    queue (2, 1100.5); // halves away from zero: 101
    queue (3, 1000.0); // first sample
    queue (4, 1100.5); // same time as note 2: queued after it
    queue (5, 1511.6); // rounds to 512, capped at the last sample 511
    queue (6, 1512.0); // exactly at the block's end: stays for the next block
    queue (7, 900.0);  // due before the block began: out at sample 0

    juce::MidiBuffer out;
    // The block covers 1000 up to but not including 1512. Whether an event is due is decided on
    // its unrounded time: 1511.6 is before the end and leaves now, although it rounds to offset
    // 512 and needs the cap.
    utils.emitDueEvents (512, at (1000), out);

    const auto sent = eventsOf (out);
    // Pairs of sample offset and note number. The note number serves as a label for the event
    // queued above.
    const std::vector<std::pair<int, int>> expected {
        { 0, 7 }, { 0, 3 }, { 100, 1 }, { 101, 2 }, { 101, 4 }, { 511, 5 }
    };
    ASSERT_EQ (sent.size(), expected.size()) << sent;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (sent[i].sample, expected[i].first) << sent;
        EXPECT_EQ (sent[i].message.getNoteNumber(), expected[i].second) << sent;
    }
    ASSERT_EQ (utils.getNumQueuedEvents(), 1);
    EXPECT_EQ (utils.getQueuedEvents().getEventPointer (0)->message.getNoteNumber(), 6);

    juce::MidiBuffer next;
    // The next block starts where the last one ended, so the event at 1512.0 that was held back
    // comes out at offset 0 and isn't lost between the two.
    utils.emitDueEvents (512, at (1512), next);
    const auto nextSent = eventsOf (next);
    ASSERT_EQ (nextSent.size(), 1u);
    EXPECT_EQ (nextSent[0].sample, 0);
    EXPECT_EQ (utils.getNumQueuedEvents(), 0);
}

TEST (MidiUtilsQueue, LateBlocksSendEverythingOverdueAtSampleZero)
{
    vorn::MidiUtils utils;
    juce::MidiBuffer out;
    // Notes scheduled in an earlier block whose ends the host has skipped past.
    utils.scheduleNote (1, 60, 100, at (0), out, 0, 16, 1, rate, 0.0);
    // This note ends at 10 + 2 * 6000 - 5 = 12005, after the note-off of key 60 at 5995.
    utils.scheduleNote (1, 62, 100, at (0), out, 10, 16, 2, rate, 0.0);
    // A note-off time before the block start (negative length plus delay) is overdue at once.
    utils.scheduleNote (1, 64, 100, at (0), out, 0, 16, -1, rate, 0.0);
    // Drops the three note-ons that went straight out, so that what is read below comes from the
    // queue.
    out.clear();

    utils.emitDueEvents (256, at (50000), out);
    const auto sent = eventsOf (out);
    ASSERT_EQ (sent.size(), 3u) << sent;
    // Overdue events share sample 0 but keep the order of their due times: key 64 at -6005, key 60
    // at 5995, key 62 at 12005.
    const int order[] = { 64, 60, 62 };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (sent[i].sample, 0);
        EXPECT_EQ (sent[i].message.getNoteNumber(), order[i]);
    }
}

TEST (MidiUtilsQueue, ANoteOnOfTheStepGoesBeforeANoteOffDueAtTheSameSample)
{
    vorn::MidiUtils utils;
    juce::MidiBuffer out;
    // A note of one 16th ending at sample 5995, then the same key struck again at that sample.
    utils.scheduleNote (1, 60, 100, at (0), out, 0, 16, 1, rate, 0.0);
    out.clear();
    utils.scheduleNote (1, 60, 90, at (5632), out, 5995 - 5632, 16, 1, rate, 0.0);
    // The order of the two calls decides the result. MidiBuffer puts a new event after those
    // already at the same sample, so the note-on written by scheduleNote stays ahead of the
    // note-off emitted here. The second note's own end, at 5995 + 6000 - 5 = 11990, lies beyond
    // this block.
    utils.emitDueEvents (512, at (5632), out);

    const auto sent = eventsOf (out);
    ASSERT_EQ (sent.size(), 2u) << sent;
    EXPECT_EQ (sent[0].sample, 363);
    EXPECT_TRUE (sent[0].message.isNoteOn());
    EXPECT_EQ (sent[1].sample, 363);
    EXPECT_TRUE (sent[1].message.isNoteOff());
}

TEST (MidiUtilsQueue, FlushSendsOnlyNoteOffsAndEmptiesTheQueue)
{
    vorn::MidiUtils utils;
    juce::MidiBuffer out;
    utils.scheduleNote (1, 60, 100, at (0), out, 0, 16, 4, rate, 0.0);            // note-on out now, off queued
    utils.scheduleNote (10, 38, 100, at (0), out, 0, 32, 1, rate, 1.0);           // delayed: on and off queued
    utils.queueEvent (juce::MidiMessage::noteOn (2, 70, (juce::uint8) 0), 100.0); // off by velocity
    out.clear();

    // Four messages are queued and three leave: the ends of 60, 38 and 70. The delayed note-on of
    // 38 is dropped, as a flush must not start a note.
    utils.flushNoteOffs (out);
    const auto sent = eventsOf (out);
    ASSERT_EQ (sent.size(), 3u) << sent;
    for (const auto& e : sent)
    {
        EXPECT_EQ (e.sample, 0);
        // Passing true counts a velocity-0 note-on as a note-off, which the queued message for key
        // 70 needs.
        EXPECT_TRUE (e.message.isNoteOff (true)) << e.message.getDescription();
    }
    EXPECT_EQ (utils.getNumQueuedEvents(), 0);
}

TEST (MidiUtilsQueue, EmittingAndFlushingAllocateNothingWhenTheOutputHasRoom)
{
    vorn::MidiUtils utils;
    juce::MidiBuffer out;
    // Reserved before counting starts. The 100 short messages written below fit well inside it, so
    // the buffer has no reason to grow.
    out.ensureSize (4096);
    // With half a unit of delay the note-ons wait at 3000 + i and the note-offs at 8995 + i. A
    // block of 4000 samples from 0 thus takes the 50 note-ons and leaves the 50 note-offs.
    for (int i = 0; i < 50; ++i)
        utils.scheduleNote (1, 40 + i, 100, at (0), out, i, 16, 1, rate, 0.5);
    out.clear();

    {
        olvanto::test::ScopedAllocationCount allocations;
        utils.emitDueEvents (4000, at (0), out); // the delayed note-ons
        EXPECT_EQ (allocations.count(), 0);
    }
    EXPECT_EQ (out.getNumEvents(), 50);
    {
        olvanto::test::ScopedAllocationCount allocations;
        utils.flushNoteOffs (out);
        utils.emitDueEvents (512, at (100000), out); // empty queue
        EXPECT_EQ (allocations.count(), 0);
    }
    // The buffer isn't cleared between the two counted parts, so it holds 50 note-ons and 50
    // flushed note-offs.
    EXPECT_EQ (out.getNumEvents(), 100);
}

//==============================================================================
namespace
{
/** A queue holding, in this order: a note-on of 60 and note-offs of 60 (channel 1), 60 (channel 10), 62 as a
    velocity-0 note-on, 60 again and 64, all on channel 1 unless said. */
void fillMixedQueue (vorn::MidiUtils& utils)
{
    // The times differ for each message, so the tests can tell from the times left in the queue
    // which message was taken, even between the two note-offs of key 60 on channel 1.
    utils.queueEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 100.0);
    utils.queueEvent (juce::MidiMessage::noteOff (1, 60), 200.0);
    utils.queueEvent (juce::MidiMessage::noteOff (10, 60), 300.0);
    utils.queueEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 0), 400.0);
    utils.queueEvent (juce::MidiMessage::noteOff (1, 60), 500.0);
    utils.queueEvent (juce::MidiMessage::noteOff (1, 64), 600.0);
}
} // namespace

TEST (MidiUtilsQueue, EndingAQueuedNoteTakesItsFirstNoteOffAndSendsAPlainNoteOffNow)
{
    const struct
    {
        const char* what;
        int channel, note;
        bool found;
        std::vector<double> left;
    } cases[] = {
        { "the first note-off of the key, never its note-on", 1, 60, true, { 100, 300, 400, 500, 600 } },
        { "another channel's note-off of the key", 10, 60, true, { 100, 200, 400, 500, 600 } },
        { "a velocity-0 note-on counts as a note-off", 1, 62, true, { 100, 200, 300, 500, 600 } },
        { "nothing queued for the key", 1, 61, false, { 100, 200, 300, 400, 500, 600 } },
        { "nothing queued on the channel", 2, 64, false, { 100, 200, 300, 400, 500, 600 } },
    };
    for (const auto& c : cases)
    {
        vorn::MidiUtils utils;
        fillMixedQueue (utils);
        juce::MidiBuffer out;
        // The sample 250 is the offset for the note-off sent now and has nothing to do with the
        // queued time. Key 60 on channel 1 loses the message at 200 and keeps the one at 500 for a
        // later note.
        EXPECT_EQ (utils.endQueuedNote (c.channel, c.note, out, 250), c.found) << c.what;
        EXPECT_EQ (queuedTimes (utils), c.left) << c.what;

        const auto sent = eventsOf (out);
        // When nothing matches, the call returns false and writes nothing, so the caller can tell
        // that no queued note was ended.
        ASSERT_EQ (sent.size(), c.found ? 1u : 0u) << c.what << sent;
        if (c.found)
        {
            EXPECT_EQ (sent[0].sample, 250);
            const auto* raw = sent[0].message.getRawData();
            // The message is built anew: for key 62 the queue held a note-on of velocity 0, yet
            // status 0x80 goes out. Channel 10 gives 0x89.
            EXPECT_EQ (raw[0], 0x80 | (c.channel - 1)) << c.what;
            EXPECT_EQ (raw[1], c.note);
            EXPECT_EQ (raw[2], 0);
        }
    }
}

TEST (MidiUtilsQueue, EndingQueuedNotesOfAChannelGoesFromTheQueueEndAndSparesTheKeptKeys)
{
    vorn::MidiUtils utils;
    fillMixedQueue (utils);
    juce::MidiBuffer out;
    // The predicate returns true for the keys to keep. Here key 64 goes on to its queued end at
    // 600.
    utils.endQueuedNotesExcept (1, out, 40, [] (int note) { return note == 64; });

    // The channel-1 note-on and the drum channel's note-off stay, as does the kept key.
    EXPECT_EQ (queuedTimes (utils), (std::vector<double> { 100, 300, 600 }));
    const auto sent = eventsOf (out);
    ASSERT_EQ (sent.size(), 3u) << sent;
    // Key 60 appears twice because both of its queued note-offs on the channel are taken, and each
    // one sends a message.
    const int order[] = { 60, 62, 60 };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (sent[i].sample, 40);
        EXPECT_EQ (sent[i].message.getRawData()[0], 0x80);
        EXPECT_EQ (sent[i].message.getNoteNumber(), order[i]);
        EXPECT_EQ (sent[i].message.getVelocity(), 0);
    }
}

TEST (MidiUtilsQueue, QueuedNoteOffsAreListedInQueueOrderWithoutTouchingTheQueue)
{
    vorn::MidiUtils utils;
    fillMixedQueue (utils);
    std::vector<std::pair<int, int>> seen;
    utils.forEachQueuedNoteOff ([&seen] (int channel, int note) { seen.emplace_back (channel, note); });
    // Five of the six messages are listed: the real note-on at 100 is passed over, and the
    // velocity-0 note-on of key 62 counts as a note-off.
    EXPECT_EQ (seen, (std::vector<std::pair<int, int>> { { 1, 60 }, { 10, 60 }, { 1, 62 }, { 1, 60 }, { 1, 64 } }));
    EXPECT_EQ (utils.getNumQueuedEvents(), 6);

    // Takes no output buffer, so the queued note-offs are dropped unsent, unlike with
    // flushNoteOffs.
    utils.clearQueue();
    EXPECT_EQ (utils.getNumQueuedEvents(), 0);
}
