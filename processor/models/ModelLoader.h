#pragma once

#include "processor/models/Model.h"

#include <juce_core/juce_core.h>

#include <memory>

/** Reads the model file named by entry.file and checks it; null when the file cannot be read or does not
    parse. Versions 1 and 2 are read with one allocation and used in place; the raw form is converted.
    Message thread, or the processor constructor. */
std::unique_ptr<Model> loadModel (const ModelInfo& entry);

/** The checks and set-up of loadModel on a file's bytes already in memory; fileData is taken over (left
    empty). For callers that have the bytes, such as the fuzz tests. Any thread. */
std::unique_ptr<Model> loadModelFromData (const ModelInfo& entry, juce::MemoryBlock&& fileData);

/** Converts a raw trie body into the packed layout. False when its nodes do not tile it exactly or a sibling
    distance does not land on a node; packed is then not usable. Entries beyond the 63rd of a node are
    dropped. Any thread. */
bool convertRawModelBody (const juce::MemoryBlock& raw, juce::MemoryBlock& packed);
