/*
 * Records the bar being played, files it under its input when it ends, and finds stored bars to
 * replay while new input agrees with them. During a bar, findStoredStep follows the predicted slot
 * or searches for another, and markStepRecorded notes the answered steps. At the bar line the
 * signature must be turned over before storeFinishedBar, which reads the finished bar from its
 * previous entries. That call files the bar, extends the slot history and predicts the next slot
 * from it.
 */
#include "processor/steps/KeepBarsMemory.h"

#include "processor/steps/BarSignature.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <iterator>

namespace
{
// recordedStepMask once the generator ran at every step of a bar.
constexpr std::uint32_t wholeBarMask = (1u << KeepBarsMemory::stepsPerBar) - 1;
// How far back the slot history looks for an ending like its own.
constexpr int longestHistoryMatch = 8;

bool isOccupied (const BarMemorySlot& slot)
{
    return slot.id != 0;
}

/** Whether the slot was filed under a bar whose first `count` signature entries are these. */
bool signatureAgrees (const BarMemorySlot& slot, const int* signature, int count)
{
    return std::equal (slot.inputSignature, slot.inputSignature + count, signature);
}
} // namespace

KeepBarsMemory::KeepBarsMemory (std::uint32_t firstSlotId) : nextId (firstSlotId) {}

void KeepBarsMemory::reset()
{
    recordedStepMask = 0;
    prediction = -1;
    appendSlotHistory (playbackStartEntry);
}

void KeepBarsMemory::clear()
{
    // Id 0 alone makes a slot empty; its old steps and signature stay behind, but the searches
    // check the id before reading them.
    for (auto& slot : slots)
        slot.id = 0;
    recordedStepMask = 0;
    prediction = -1;
    slotHistoryCount = 0;
}

void KeepBarsMemory::followModelGeneration (int newGeneration)
{
    // generation starts at -1, so the first real generation number also clears; repeating the same
    // number leaves the memory alone.
    if (newGeneration != generation)
    {
        generation = newGeneration;
        clear();
    }
}

void KeepBarsMemory::storeFinishedBar (bool keepBarsOn, const BarSignature& signature)
{
    ++clock;

    if (! keepBarsOn)
    {
        // Switching off drops only the current record and the prediction; stored bars and the slot
        // history remain.
        recordedStepMask = 0;
        prediction = -1;
        return;
    }

    if (recordedStepMask != 0)
    {
        const int* finished = signature.previousEntries();
        std::uint32_t id = 0;
        // Only a bar the generator answered at every step is worth playing again.
        if (recordedStepMask == wholeBarMask)
        {
            BarMemorySlot* slot = nullptr;
            for (auto& candidate : slots)
            {
                // A bar with the same sixteen entries is already filed, so its slot is only marked
                // as used and keeps the steps stored first.
                if (isOccupied (candidate) && signatureAgrees (candidate, finished, stepsPerBar))
                {
                    slot = &candidate;
                    break;
                }
            }

            if (slot == nullptr)
            {
                // Empty slots first, then the one used longest ago. 64 bits, so lastUse + 1 cannot wrap.
                auto keyOf = [] (const BarMemorySlot& s) { return isOccupied (s) ? (std::uint64_t) s.lastUse + 1 : 0; };
                slot = std::min_element (std::begin (slots), std::end (slots),
                                         [&] (const BarMemorySlot& a, const BarMemorySlot& b)
                                         { return keyOf (a) < keyOf (b); });

                slot->id = nextId;
                // As ints, 0 and 0xFFFFFFFF would read as partBarEntry and playbackStartEntry in
                // the slot history, so the counter skips both.
                if (++nextId == 0xFFFFFFFFu)
                    nextId = 1;
                std::copy (finished, finished + stepsPerBar, std::begin (slot->inputSignature));
                std::copy (std::begin (currentBar), std::end (currentBar), std::begin (slot->steps));
            }

            slot->lastUse = clock;
            id = slot->id;
        }
        // A bar with only some steps recorded arrives here with id 0, which is partBarEntry, so it
        // still takes its place in the order of bars.
        appendSlotHistory ((int) id);
    }

    recordedStepMask = 0;
    prediction = predictNextSlot (signature);
}

const GeneratedStep* KeepBarsMemory::findStoredStep (int stepInBar, const BarSignature& signature)
{
    if (stepInBar < 0 || stepInBar >= stepsPerBar)
    {
        jassertfalse;
        return nullptr;
    }

    const int* heard = signature.currentEntries();
    // Only the entries before stepInBar are compared. At step 0 that is none, so any occupied
    // predicted slot holds; at step 4 entries 0 to 3 must agree.
    const bool predictionHolds = prediction >= 0 && prediction < numSlots && isOccupied (slots[prediction])
                                 && signatureAgrees (slots[prediction], heard, stepInBar);
    if (! predictionHolds)
    {
        // The input has left the predicted bar, so the most recently used slot that still agrees
        // takes over, possibly in mid-bar.
        prediction = -1;
        for (int i = 0; i < numSlots; ++i)
        {
            const auto& slot = slots[i];
            if (isOccupied (slot) && signatureAgrees (slot, heard, stepInBar)
                && (prediction < 0 || slot.lastUse > slots[prediction].lastUse))
                prediction = i;
        }
    }

    if (prediction < 0)
        return nullptr;

    auto& slot = slots[prediction];
    slot.lastUse = clock;
    // The pointer leads into the slot itself, so its contents change once storeFinishedBar reuses
    // that slot.
    return &slot.steps[stepInBar];
}

int KeepBarsMemory::predictNextSlot (const BarSignature& signature) const
{
    return predictSlot (slots, slotHistory, slotHistoryCount, signature);
}

int KeepBarsMemory::predictSlot (const BarMemorySlot (&memorySlots)[numSlots], const int* history, int historyCount,
                                 const BarSignature& signature)
{
    const int n = historyCount;

    auto slotWithId = [&memorySlots] (int id)
    {
        // The markers name no slot, so a match followed by one of them yields no prediction.
        if (id == partBarEntry || id == playbackStartEntry)
            return -1;
        for (int i = 0; i < numSlots; ++i)
            if (isOccupied (memorySlots[i]) && memorySlots[i].id == (std::uint32_t) id)
                return i;
        return -1;
    };

    // The bar that followed the latest, longest earlier occurrence of the history's own ending.
    int best = 0;
    int result = -1;
    // With ids 3, 5, 7, 3, 5 the ending 3, 5 also occurs at j = 1 with length 2, so the slot
    // holding id 7 is predicted. Starting at n - 2 guarantees that history[j + 1] exists.
    for (int j = n - 2; j >= 0; --j)
    {
        int length = 0;
        while (length < longestHistoryMatch && j - length >= 0 && history[j - length] == history[n - 1 - length])
            ++length;

        // Going backwards with a strict comparison lets the later of two equally long matches win.
        // best rises only when the following bar is still stored, so a match leading to a replaced
        // bar does not block a shorter one.
        if (length > best)
        {
            const int slot = slotWithId (history[j + 1]);
            if (slot >= 0)
            {
                result = slot;
                best = length;
            }
        }
    }

    if (result >= 0)
        return result;

    // No pattern: expect the finished bar to repeat, else the bar used last.
    int mostRecent = -1;
    for (int i = 0; i < numSlots; ++i)
    {
        const auto& slot = memorySlots[i];
        if (! isOccupied (slot))
            continue;
        // Before any step has closed the previous entries are all 0 and would match a stored
        // silent bar, hence the check of started().
        if (signature.started() && signatureAgrees (slot, signature.previousEntries(), stepsPerBar))
            return i;
        if (mostRecent < 0 || slot.lastUse > memorySlots[mostRecent].lastUse)
            mostRecent = i;
    }
    return mostRecent;
}

void KeepBarsMemory::appendSlotHistory (int id)
{
    if (slotHistoryCount >= slotHistoryCapacity)
    {
        // Drop the older half so that appending never needs more room.
        std::copy (std::begin (slotHistory) + slotHistoryCapacity / 2, std::end (slotHistory),
                   std::begin (slotHistory));
        // With all 64 entries used, the newest 32 move to the front and the new id lands at index
        // 32.
        slotHistoryCount = slotHistoryCapacity / 2;
    }
    slotHistory[slotHistoryCount++] = id;
}
