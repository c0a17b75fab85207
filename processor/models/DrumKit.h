#pragma once

#include "processor/models/TrieNode.h"

#include <juce_core/juce_core.h>

#include <array>
#include <utility>
#include <vector>

/** One drum kit: a packed trie of kit step tokens read from a "DGT2" file beside the models. */
struct DrumKit
{
    juce::MemoryBlock data;                ///< the whole kit file; empty when no valid file was found
    const juce::uint32* payload = nullptr; ///< the root node of the trie (offset 12 of data); null when not loaded
    bool foldsVelocity = false;            ///< the kit stores hits without velocity levels

    /** The root's children as (token, byte offset from the root), sorted by token, only the first child of a
        token: a kit's root has a hundred children or more spread over the file, and every step looks two of
        them up. Filled when the kit loads. */
    std::vector<std::pair<juce::uint32, juce::uint32>> rootChildren;

    /** What the root's findChild (token) answers, found in rootChildren. Any thread; no allocation. */
    const TrieNode* findRootChild (juce::uint32 token) const noexcept;
};

/** The kits in "drumkit" choice order, with their display names and file names. */
struct DrumKitEntry
{
    const char* displayName;
    const char* fileName;
};
inline constexpr std::array<DrumKitEntry, 3> drumKitTable {
    { { "General", "kit_general.bin" }, { "House", "kit_house.bin" }, { "Breaks", "kit_breaks.bin" } }
};

/** Reads and checks one kit file: a regular file of at most maxModelFileBytes, magic "DGT2", version 4, at
    least one node, and a trie whose every walk stays inside the file. On success the kit takes the bytes,
    its payload and its flag; on failure it is left as it was. Message thread (the processor's constructor). */
bool loadDrumKit (const juce::File& file, DrumKit& kit);

/** The same checks on bytes already in memory, which the kit takes over on success. */
bool loadDrumKitFromData (juce::MemoryBlock&& fileData, DrumKit& kit);
