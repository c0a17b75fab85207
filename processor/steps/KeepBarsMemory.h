#pragma once

#include "processor/steps/BarMemorySlot.h"
#include "processor/tokens/StepContent.h"

#include <algorithm>
#include <cstdint>

class BarSignature;

/** The keep-bars memory: the bars already played, filed under the input they answered, to be played again
    when the input repeats; the history of which stored bar followed which, to predict the next one; and the
    record of the bar being played, which becomes a stored bar when it ends. Audio thread only.
*/
class KeepBarsMemory
{
public:
    static constexpr int stepsPerBar = 16;
    static constexpr int numSlots = 16;
    /** Slot-history entries kept; a full history drops its older half. */
    static constexpr int slotHistoryCapacity = 64;
    /** Slot-history entries that mark no stored bar. */
    static constexpr int partBarEntry = 0;
    static constexpr int playbackStartEntry = -1;

    /** firstSlotId: the id the first stored bar gets (ids skip 0 and 0xFFFFFFFF). */
    explicit KeepBarsMemory (std::uint32_t firstSlotId = 1);

    /** A playback start: the stored bars stay, the bar being played has recorded nothing, there is no
        prediction, and the slot history gets a separator so predictions do not reach across the start. */
    void reset();

    /** Empties the memory (model swap, kit change, new groove); the bar clock and the slot ids go on. */
    void clear();

    /** Empties the memory when it belongs to another model generation than generation, and takes it on. */
    void followModelGeneration (int generation);

    /** Files the bar that just ended, heard as signature's bar before, and predicts the next one. Counts the
        bar on the bar clock in any case; with keepBarsOn false it files nothing and predicts nothing. */
    void storeFinishedBar (bool keepBarsOn, const BarSignature& signature);

    /** The stored step to replay at stepInBar while the bar's input (signature's bar being played) agrees
        with a stored bar; null for none. A found bar counts as used now. */
    const GeneratedStep* findStoredStep (int stepInBar, const BarSignature& signature);

    /** The slot expected for the next bar from the slot history, -1 for none. signature: the bar that just
        finished is its bar before. */
    int predictNextSlot (const BarSignature& signature) const;

    /** The prediction itself, over any slots and slot history (oldest first): the bar that followed the
        latest, longest earlier occurrence of the history's ending (at most eight bars long); without one, a
        slot filed under the finished bar, else the slot used last; -1 when every slot is empty. */
    static int predictSlot (const BarMemorySlot (&memorySlots)[numSlots], const int* history, int historyCount,
                            const BarSignature& signature);

    /** Appends a finished bar's slot id (partBarEntry, playbackStartEntry or a stored bar's id). */
    void appendSlotHistory (int id);

    /** Marks stepInBar of the bar being played as answered by the generator (or by a replay). */
    void markStepRecorded (int stepInBar) { recordedStepMask |= 1u << stepInBar; }

    /** The record of stepInBar (0..15) of the bar being played. */
    GeneratedStep& barStep (int stepInBar) { return currentBar[stepInBar]; }
    const GeneratedStep& barStep (int stepInBar) const { return currentBar[stepInBar]; }

    /** Applies noteMap (int note -> int note) to every pitched note and token note of the stored bars and of
        the bar being played, e.g. to follow a transposition or a scale change. */
    template <typename NoteMap>
    void mapKeptNotes (NoteMap noteMap)
    {
        auto mapStep = [&noteMap] (GeneratedStep& step)
        {
            for (int i = 0; i < std::min (step.content.noteCount, StepContent::maxNotes); ++i)
                if (step.content.notes[i].hitMask == 0)
                    step.content.notes[i].note = noteMap (step.content.notes[i].note);
            if (step.tokenNote >= 0)
                step.tokenNote = noteMap (step.tokenNote);
        };
        for (auto& slot : slots)
            if (slot.id != 0)
                for (auto& step : slot.steps)
                    mapStep (step);
        for (auto& step : currentBar)
            mapStep (step);
    }

    /** The slot expected to be replayed, -1 for none. */
    int predictedSlot() const { return prediction; }

    /** Slot index (0..numSlots - 1); id 0 marks an empty slot. */
    const BarMemorySlot& slot (int index) const { return slots[index]; }

    /** The slot history, oldest first. */
    int slotHistorySize() const { return slotHistoryCount; }
    int slotHistoryEntry (int index) const { return slotHistory[index]; }

    /** Bars finished since construction. */
    std::uint32_t barClock() const { return clock; }

    /** The id the next stored bar gets. */
    std::uint32_t nextSlotId() const { return nextId; }

    /** The model generation the stored bars belong to, -1 before the first. */
    int modelGeneration() const { return generation; }

    /** The steps of the bar being played that were answered, one bit per step. */
    std::uint32_t recordedSteps() const { return recordedStepMask; }

private:
    BarMemorySlot slots[numSlots] {};         ///< audio thread only
    std::uint32_t nextId = 1;                 ///< audio thread only
    std::uint32_t clock = 0;                  ///< audio thread only
    std::uint32_t recordedStepMask = 0;       ///< audio thread only
    int prediction = -1;                      ///< audio thread only
    int slotHistory[slotHistoryCapacity] {};  ///< audio thread only
    int slotHistoryCount = 0;                 ///< audio thread only
    int generation = -1;                      ///< audio thread only: the model generation the memory holds
    GeneratedStep currentBar[stepsPerBar] {}; ///< audio thread only: written by the generator and replays
};
