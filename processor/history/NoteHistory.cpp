/*
 * Keeps recent notes in a ring addressed by id. addNote hands out the id, finishNote uses it to
 * find the same slot again and fill in the length, and getNotesInRange copies both arrays under
 * the lock, then filters and sorts the copy. Writers raise version after the lock is released, so
 * a reader that sees a new value can already fetch the change behind it.
 */
#include "processor/history/NoteHistory.h"

#include <algorithm>
#include <utility>

NoteHistory::NoteHistory() : notes ((std::size_t) capacity), ids ((std::size_t) capacity, 0) {}

std::uint64_t NoteHistory::addNote (const Note& note)
{
    std::uint64_t id;
    {
        const juce::SpinLock::ScopedLockType hold (lock);
        id = nextId++;
        const auto slot = slotOf (id);
        notes[slot] = note;
        ids[slot] = id;
    }
    ++version;
    return id;
}

void NoteHistory::finishNote (std::uint64_t id, double endStep)
{
    {
        const juce::SpinLock::ScopedLockType hold (lock);
        const auto slot = slotOf (id);
        // Ids 5 and 4101 share slot 5, so the stored id must match. Id 0 needs its own test
        // because an empty slot also holds 0.
        if (id == 0 || ids[slot] != id)
            return;
        auto& n = notes[slot];
        n.length = std::max (0.0, endStep - n.start);
    }
    ++version;
}

void NoteHistory::clear()
{
    {
        const juce::SpinLock::ScopedLockType hold (lock);
        // Zeroed ids alone empty the ring; the old records stay in notes but are skipped on
        // reading.
        std::fill (ids.begin(), ids.end(), 0);
    }
    lastPosition.exchange (0.0);
    ++version;
}

std::vector<NoteHistory::Note> NoteHistory::getNotesInRange (double from, double to) const
{
    std::vector<Note> ringCopy ((std::size_t) capacity);
    std::vector<std::uint64_t> idCopy ((std::size_t) capacity);
    {
        const juce::SpinLock::ScopedLockType hold (lock);
        std::copy (notes.begin(), notes.end(), ringCopy.begin());
        std::copy (ids.begin(), ids.end(), idCopy.begin());
    }
    const double held = lastPosition.load();

    std::vector<std::pair<std::uint64_t, std::size_t>> kept; // (id, slot)
    kept.reserve ((std::size_t) capacity);
    for (std::size_t slot = 0; slot < ringCopy.size(); ++slot)
    {
        if (idCopy[slot] == 0)
            continue;
        const auto& n = ringCopy[slot];
        // A held note with start 16 and held 20 ends at 20; a position before the start gives
        // length zero, not a negative one.
        const double end = n.length < 0.0 ? n.start + std::max (0.0, held - n.start) : n.start + n.length;
        if (n.start < to && (n.start >= from || end > from))
            kept.emplace_back (idCopy[slot], slot);
    }
    // Slot order stops being the order of adding once the ring wraps; ids keep it.
    std::sort (kept.begin(), kept.end());

    std::vector<Note> result;
    result.reserve (kept.size());
    for (const auto& entry : kept)
        result.push_back (ringCopy[entry.second]);
    return result;
}
