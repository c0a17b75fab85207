#pragma once

#include "tools/modelbuilder/ContextCounts.h"
#include "tools/modelbuilder/StepTokeniser.h"
#include "tools/modelbuilder/VoiceTrack.h"
#include "tools/modelwriter/ModelWriter.h"

#include <optional>
#include <string>
#include <vector>

/** Builds model and drum-kit files from songs on the 16th grid.

    Every step of a song is turned into the tokens the engine uses (StepTokeniser.h); what the output voice
    does at the step is counted after every context of up to 16 history tokens the engine could hold then,
    and after the step's place in the bar (the position fallback). A model's history is its input voice from
    the start of the song on, behind the start token; a kit's history is its own drum part, restarted with
    the start token at every bar (bar boundaries on) and running on from the start of the song (off). The
    result is the same bytes for the same songs, in the same order.
*/
namespace olvanto::modelbuilder
{
/** The deepest context the engine walks. */
inline constexpr int maxContextDepth = 16;

struct ModelSpec
{
    int inputVoice = drums;
    int outputVoice = bass;
    int version = 1; ///< 1, or 2 with a style table for every style the pairs name
};

/** The counts of a model's trie after the pairs (those of every style, which also fill the main trie). */
ContextCounts countModel (const std::vector<TrainingPair>& pairs, const ModelSpec& spec, const std::string& style = {});

/** The model file of the pairs. Version 2 writes the styles in the order they first appear among the pairs
    (pairs without a style count only in the main trie). Throws std::invalid_argument for a version other than
    1 or 2, a voice outside 0..3, or a style name longer than 16 bytes. */
modelwriter::Bytes buildModel (const std::vector<TrainingPair>& pairs, const ModelSpec& spec);

/** The counts of a kit's trie after the drum parts. */
ContextCounts countKit (const std::vector<VoiceTrack>& drumParts, bool foldsVelocity);

/** The "DGT2" kit file of the drum parts; with foldsVelocity its history tokens keep hits without levels. */
modelwriter::Bytes buildKit (const std::vector<VoiceTrack>& drumParts, bool foldsVelocity);

/** The file name the catalog reads: "<input>_<output>[_4otf][_<tag>...].bin", lower case. */
std::string modelFileName (int inputVoice, int outputVoice, bool fourOnTheFloor = false,
                           const std::vector<std::string>& tags = {});

/** The input and output voice the catalog reads from a model file name (its base name lower-cased, split at
    "_", the first two tokens voice words); nothing for a name the catalog skips. */
struct NamedVoices
{
    int inputVoice;
    int outputVoice;
};
std::optional<NamedVoices> catalogVoicesOfFileName (const std::string& fileName);

/** "drums", "bass", "melody", "fx"; -1 for any other word (the voice of a name token). */
int voiceOfWord (const std::string& word);
const char* wordOfVoice (int voice);
} // namespace olvanto::modelbuilder
