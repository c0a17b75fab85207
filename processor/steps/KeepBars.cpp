// The keep-bars memory: bars already played, kept to be played again.
#include "processor/shell/OlvantoAudioProcessor.h"

#include <algorithm>
#include <iterator>

namespace
{
constexpr int stepsPerBar = 16;
// recordedStepMask once the generator ran at every step of a bar.
constexpr std::uint32_t wholeBarMask = (1u << stepsPerBar) - 1;
// How far back the slot history looks for an ending like its own.
constexpr int longestHistoryMatch = 8;
// Slot-history entries that mark no stored bar.
constexpr int partBarEntry = 0;
constexpr int playbackStartEntry = -1;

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

void OlvantoAudioProcessor::resetBarMemory()
{
    for (auto& slot : barMemory)
        slot.id = 0;
    recordedStepMask = 0;
    predictedSlot = -1;
    slotHistoryCount = 0;
}

void OlvantoAudioProcessor::storeFinishedBar()
{
    ++barClock;

    if (! boolValue (cachedParameters.keepbars))
    {
        recordedStepMask = 0;
        predictedSlot = -1;
        return;
    }

    if (recordedStepMask != 0)
    {
        std::uint32_t id = 0;
        // Only a bar the generator answered at every step is worth playing again.
        if (recordedStepMask == wholeBarMask)
        {
            BarMemorySlot* slot = nullptr;
            for (auto& candidate : barMemory)
            {
                if (isOccupied (candidate) && signatureAgrees (candidate, previousBarSignature, stepsPerBar))
                {
                    slot = &candidate;
                    break;
                }
            }

            if (slot == nullptr)
            {
                // Empty slots first, then the one used longest ago. 64 bits, so lastUse + 1 cannot wrap.
                auto keyOf = [] (const BarMemorySlot& s) { return isOccupied (s) ? (std::uint64_t) s.lastUse + 1 : 0; };
                slot = std::min_element (std::begin (barMemory), std::end (barMemory),
                                         [&] (const BarMemorySlot& a, const BarMemorySlot& b) { return keyOf (a) < keyOf (b); });

                slot->id = nextSlotId;
                if (++nextSlotId == 0xFFFFFFFFu)
                    nextSlotId = 1;
                std::copy (std::begin (previousBarSignature), std::end (previousBarSignature),
                           std::begin (slot->inputSignature));
                std::copy (std::begin (currentBar), std::end (currentBar), std::begin (slot->steps));
            }

            slot->lastUse = barClock;
            id = slot->id;
        }
        appendSlotHistory ((int) id);
    }

    recordedStepMask = 0;
    predictedSlot = predictNextSlot();
}

const GeneratedStep* OlvantoAudioProcessor::findStoredStep (int stepInBar)
{
    if (stepInBar < 0 || stepInBar >= stepsPerBar)
    {
        jassertfalse;
        return nullptr;
    }

    const bool predictionHolds = predictedSlot >= 0 && predictedSlot < (int) std::size (barMemory)
                                 && isOccupied (barMemory[predictedSlot])
                                 && signatureAgrees (barMemory[predictedSlot], currentBarSignature, stepInBar);
    if (! predictionHolds)
    {
        predictedSlot = -1;
        for (int i = 0; i < (int) std::size (barMemory); ++i)
        {
            const auto& slot = barMemory[i];
            if (isOccupied (slot) && signatureAgrees (slot, currentBarSignature, stepInBar)
                && (predictedSlot < 0 || slot.lastUse > barMemory[predictedSlot].lastUse))
                predictedSlot = i;
        }
    }

    if (predictedSlot < 0)
        return nullptr;

    auto& slot = barMemory[predictedSlot];
    slot.lastUse = barClock;
    return &slot.steps[stepInBar];
}

int OlvantoAudioProcessor::predictNextSlot() const
{
    const int n = slotHistoryCount;
    const int* history = slotHistory;

    auto slotWithId = [this] (int id)
    {
        if (id == partBarEntry || id == playbackStartEntry)
            return -1;
        for (int i = 0; i < (int) std::size (barMemory); ++i)
            if (isOccupied (barMemory[i]) && barMemory[i].id == (std::uint32_t) id)
                return i;
        return -1;
    };

    // The bar that followed the latest, longest earlier occurrence of the history's own ending.
    int best = 0;
    int result = -1;
    for (int j = n - 2; j >= 0; --j)
    {
        int length = 0;
        while (length < longestHistoryMatch && j - length >= 0 && history[j - length] == history[n - 1 - length])
            ++length;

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
    for (int i = 0; i < (int) std::size (barMemory); ++i)
    {
        const auto& slot = barMemory[i];
        if (! isOccupied (slot))
            continue;
        if (barSignatureStarted && signatureAgrees (slot, previousBarSignature, stepsPerBar))
            return i;
        if (mostRecent < 0 || slot.lastUse > barMemory[mostRecent].lastUse)
            mostRecent = i;
    }
    return mostRecent;
}

void OlvantoAudioProcessor::appendSlotHistory (int id)
{
    const int capacity = (int) std::size (slotHistory);
    if (slotHistoryCount >= capacity)
    {
        // Drop the older half so that appending never needs more room.
        std::copy (std::begin (slotHistory) + capacity / 2, std::end (slotHistory), std::begin (slotHistory));
        slotHistoryCount = capacity / 2;
    }
    slotHistory[slotHistoryCount++] = id;
}

void OlvantoAudioProcessor::replayStoredStep (const GeneratedStep& stored, const Model& model, bool useKit,
                                              int forcedLanes, const Position& position, juce::MidiBuffer& midiOut,
                                              const StepTiming& timing, double sampleRate)
{
    const int s = timing.stepInBar;
    currentBar[s] = stored;

    if (! stored.hasContent)
    {
        if (forcedLanes != 0)
            emitDrumHits (forcedLanes, forcedLanes, drawVelocity (s, 1), position, midiOut, timing, sampleRate, nullptr);
        return;
    }

    const auto& content = stored.content;
    const int outputVoice = model.info.outputVoice;

    if (outputVoice != drumsVoice)
    {
        // A replayed step breaks into whatever the generator was still holding.
        if (timing.step < holdUntilStep)
            cutLeadNotes (midiOut, timing);
        if (content.noteCount > 0
            && (intValue (cachedParameters.maxpoly) < 2 || ! boolValue (cachedParameters.chordhold)))
            releaseHeldVoices (midiOut, timing, -1, false);
        if (content.hasChord)
        {
            chordRootDegree = content.chordRootDegree;
            chordRootBar = barCounter;
        }
        if (stored.hasToken)
            recentSteps.record (timing.step, stored.token, stored.tokenNote);
    }
    else if (useKit && stored.hasToken)
    {
        // The kit history goes on with the hits played again.
        histories.setPendingKitToken (stored.token);
    }

    emitStepContent (content, outputVoice, forcedLanes, position, midiOut, timing, sampleRate);
}
