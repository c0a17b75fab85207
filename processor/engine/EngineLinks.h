#pragma once

#include "processor/history/NoteHistory.h"
#include "processor/models/DrumKit.h"
#include "processor/parameters/CachedParameters.h"
#include "processor/scales/PublishedScale.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <vector>

/** What the engine reads and writes of its owner: the cached parameter pointers, the published scale, the
    values shared with other threads, the note histories, the drum kits, and the update that carries a scale
    change to the message thread. The owner keeps all of them alive for as long as the engine lives. */
struct EngineLinks
{
    CachedParameters& cachedParameters;
    PublishedScale& publishedScale;
    /** Rises with every model swap (message thread, under the model lock); read by the engine. */
    std::atomic<int>& modelGeneration;
    /** The step being played; written by the engine, read by the editor. */
    std::atomic<int>& currentStep;
    /** The seed of the random streams; a new groove writes it, a restore writes it on the host thread. */
    std::atomic<std::int64_t>& grooveSeed;
    /** Root changes and packed scale changes not yet carried over; any scale writer adds, the engine takes. */
    std::atomic<int>& pendingTranspose;
    std::atomic<std::int64_t>& pendingScaleChange;
    /** Set by the engine when it changed the scale or finished learning; taken on the message thread. */
    std::atomic<bool>& scaleChangedFlag;
    std::atomic<bool>& learnFinished;
    NoteHistory& generatedNotes;
    NoteHistory& inputNotes;
    /** In "drumkit" choice order; read-only once loaded. */
    const std::vector<DrumKit>& drumKits;
    /** Triggered when scaleChangedFlag or learnFinished is set. */
    juce::AsyncUpdater& messageThreadUpdate;
};
