#pragma once

#include "processor/models/ModelInfo.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** The most style names a catalog entry lists. */
static constexpr int maxCatalogStyleNames = 64;

/** Every file directly inside folder (not in subfolders) whose name matches the wildcard pattern, ignoring
    case as the product's file names do on every platform; empty when folder is not an existing directory.
    Any thread. */
juce::Array<juce::File> listFolderFiles (const juce::File& folder, const juce::String& pattern);

/** The catalog entry of one model file, from its name and, for a version-2 file, the style names in its
    header; nothing when the name does not start with two voice words. Any thread. */
std::optional<ModelInfo> readModelInfo (const juce::File& file);

/** The catalog order: input voice, then the file names byte by byte. */
bool modelInfoLess (const ModelInfo& a, const ModelInfo& b);

/** The sorted catalog of the "*.bin" files directly inside folder; empty when it is no directory.
    Any thread. */
std::vector<ModelInfo> scanModelFolder (const juce::File& folder);
