#include "processor/history/NoteHistory.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using Note = NoteHistory::Note;

Note note (double start, double length, int tag)
{
    return { start, length, 60, tag, 1, -1 };
}

/** The tags (velocities) of the notes a query answers, in answer order. */
std::vector<int> tagsOf (const std::vector<Note>& notes)
{
    std::vector<int> tags;
    for (const auto& n : notes)
        tags.push_back (n.velocity);
    return tags;
}
} // namespace

TEST (NoteHistory, IdsAddressSlotsAndAReusedSlotIgnoresItsOldId)
{
    NoteHistory history;
    const auto first = history.addNote (note (0.0, -1.0, 1));
    EXPECT_EQ (first, 1u);
    EXPECT_EQ (history.ids[1], 1u);
    EXPECT_EQ (history.notes[1].velocity, 1);

    for (int i = 0; i < NoteHistory::capacity; ++i)
        history.addNote (note (1.0 + i, 1.0, 2));
    EXPECT_EQ (history.ids[1], 4097u);
    EXPECT_EQ (history.nextId, 4098u);

    const int before = history.version.load();
    history.finishNote (first, 50.0);
    EXPECT_EQ (history.version.load(), before);
    EXPECT_EQ (history.notes[1].length, 1.0); // the newer note in the slot is untouched

    history.finishNote (0, 50.0); // no note
    EXPECT_EQ (history.version.load(), before);

    history.finishNote (4097, 4096.0 + 3.5);
    EXPECT_EQ (history.notes[1].length, 3.5);
    EXPECT_EQ (history.version.load(), before + 1);
}

TEST (NoteHistory, FinishingSetsTheLengthNeverBelowZero)
{
    NoteHistory history;
    const auto held = history.addNote (note (8.0, -1.0, 1));
    history.finishNote (held, 10.25);
    EXPECT_EQ (history.notes[held % NoteHistory::capacity].length, 2.25);
    history.finishNote (held, 7.0); // an end before the start
    EXPECT_EQ (history.notes[held % NoteHistory::capacity].length, 0.0);
}

TEST (NoteHistory, EveryChangeThatTakesEffectBumpsTheVersionOnce)
{
    NoteHistory history;
    EXPECT_EQ (history.version.load(), 0);
    const auto id = history.addNote (note (0.0, -1.0, 1));
    EXPECT_EQ (history.version.load(), 1);
    history.finishNote (id, 1.0);
    EXPECT_EQ (history.version.load(), 2);
    history.finishNote (id + 1, 1.0); // never handed out
    EXPECT_EQ (history.version.load(), 2);
    history.clear();
    EXPECT_EQ (history.version.load(), 3);
    history.finishNote (id, 3.0); // cleared: the slot is empty
    EXPECT_EQ (history.version.load(), 3);
}

TEST (NoteHistory, RangeQueriesKeepNotesThatOverlapTheWindow)
{
    NoteHistory history;
    history.addNote (note (10.0, -1.0, 1)); // held since 10: covers [10, 12) while the position is 12
    history.addNote (note (14.0, -1.0, 2)); // held, starts after the position: zero length at 14
    history.addNote (note (4.0, 0.0, 3));   // zero length at 4
    history.addNote (note (2.0, 2.0, 4));   // [2, 4)
    history.addNote (note (8.0, 1.0, 5));   // [8, 9)
    history.addNote (note (3.5, 0.25, 6));  // [3.5, 3.75)
    history.lastPosition = 12.0;

    const struct
    {
        double from, to;
        std::vector<int> tags;
    } cases[] = {
        { 0.0, 100.0, { 1, 2, 3, 4, 5, 6 } },
        { 4.0, 8.0, { 3 } },    // zero-length note at from is in; [2, 4) ended at from; 8 is the end
        { 3.6, 4.0, { 4, 6 } }, // started before from, still sounding
        { 11.0, 11.5, { 1 } },  // inside the held note's provisional span
        { 12.0, 14.0, {} },     // the held note ends at the position; 14 starts at to
        { 13.0, 15.0, { 2 } },  // zero length at 14
        { 14.5, 20.0, {} },
        { -10.0, 2.0, {} }, // a note starting at to is out
    };
    for (const auto& c : cases)
        EXPECT_EQ (tagsOf (history.getNotesInRange (c.from, c.to)), c.tags) << c.from << ".." << c.to;

    // Held notes keep their length -1 in the answer.
    const auto held = history.getNotesInRange (10.0, 11.0);
    ASSERT_EQ (held.size(), 1u);
    EXPECT_EQ (held[0].length, -1.0);
}

TEST (NoteHistory, QueriesAnswerInTheOrderNotesWereAddedAcrossTheWrap)
{
    NoteHistory history;
    // Ids 1..4100: the last four land in slots 0..3, before the older notes in the ring.
    for (int i = 1; i <= NoteHistory::capacity + 4; ++i)
        history.addNote (note (i, 1.0, i % 100));

    const auto notes = history.getNotesInRange (0.0, 1.0e9);
    ASSERT_EQ (notes.size(), (size_t) NoteHistory::capacity);
    EXPECT_EQ (notes.front().start, 5.0);
    for (size_t i = 1; i < notes.size(); ++i)
        ASSERT_EQ (notes[i].start, notes[i - 1].start + 1.0) << i;
}

TEST (NoteHistory, ClearForgetsNotesButIdsKeepCounting)
{
    NoteHistory history;
    history.addNote (note (1.0, 1.0, 1));
    history.addNote (note (2.0, -1.0, 2));
    history.lastPosition = 7.0;

    history.clear();
    EXPECT_TRUE (history.getNotesInRange (-1.0e9, 1.0e9).empty());
    EXPECT_EQ (history.lastPosition.load(), 0.0);
    EXPECT_EQ (history.addNote (note (3.0, 1.0, 3)), 3u);
    EXPECT_EQ (tagsOf (history.getNotesInRange (0.0, 10.0)), std::vector<int> { 3 });
}

TEST (NoteHistory, WritersAllocateNothing)
{
    NoteHistory history;
    olvanto::test::ScopedAllocationCount allocations;
    for (int i = 0; i < 5000; ++i)
        history.finishNote (history.addNote (note (i, -1.0, 1)), i + 1.0);
    history.clear();
    EXPECT_EQ (allocations.count(), 0);
}

TEST (NoteHistory, CopiesTakenWhileAnotherThreadWritesAreConsistent)
{
    // The writer adds note k at start k with fields derived from k, then finishes it at k + 1. Because
    // it writes ids in order, any snapshot holds a run of consecutive ids: the starts must step by one,
    // every record must match its start, and lengths are either held (-1) or 1.
    NoteHistory history;
    constexpr int total = 200000;
    std::atomic<bool> done { false };

    std::thread writer (
        [&]
        {
            for (int k = 0; k < total; ++k)
            {
                const auto id = history.addNote ({ (double) k, -1.0, k % 128, (k * 7) % 128, 1 + k % 16, k % 11 });
                history.lastPosition.exchange ((double) k);
                history.finishNote (id, k + 1.0);
            }
            done = true;
        });

    int lastVersion = 0;
    int copies = 0;
    bool consistent = true;
    while (consistent && (! done || copies == 0))
    {
        const int versionBefore = history.version.load();
        const auto notes = history.getNotesInRange (-1.0, (double) total + 1.0);
        const int versionAfter = history.version.load();
        ++copies;

        consistent = versionBefore >= lastVersion && versionAfter >= versionBefore
                     && notes.size() <= (size_t) NoteHistory::capacity;
        lastVersion = versionAfter;
        for (size_t i = 0; consistent && i < notes.size(); ++i)
        {
            const auto& n = notes[i];
            const int k = (int) n.start;
            consistent = n.note == k % 128 && n.velocity == (k * 7) % 128 && n.channel == 1 + k % 16 && n.lane == k % 11
                         && (n.length == -1.0 || n.length == 1.0) && (i == 0 || n.start == notes[i - 1].start + 1.0);
        }
    }
    writer.join();

    EXPECT_TRUE (consistent) << "after " << copies << " copies";
    EXPECT_GT (copies, 0);
    EXPECT_EQ (history.version.load(), 2 * total);
    EXPECT_EQ (history.getNotesInRange (-1.0, (double) total + 1.0).size(), (size_t) NoteHistory::capacity);
}
