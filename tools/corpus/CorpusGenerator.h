#pragma once

#include "tools/modelbuilder/VoiceTrack.h"

#include <string>
#include <vector>

/** The project's own training corpus: songs of four voices (drums, bass, melody, fx) made by rule from one
    fixed seed, so that every build makes the same notes. */
namespace olvanto::corpus
{
enum class Genre
{
    general, ///< straight kick and snare, eighth hats
    house,   ///< four on the floor, off-beat hats and bass
    breaks,  ///< broken kicks, ghost snares
    acid     ///< four on the floor under a sixteenth-note bass line
};

const char* genreName (Genre genre);

/** One song: its voices on one 16th grid, all of the same length in steps. */
struct Song
{
    std::string name; ///< "<genre>_<number>", unique in the corpus
    Genre genre = Genre::general;
    modelbuilder::VoiceTrack drums;
    modelbuilder::VoiceTrack bass;
    modelbuilder::VoiceTrack melody;
    modelbuilder::VoiceTrack fx;

    /** The voice of a kind (modelbuilder::Voice). */
    const modelbuilder::VoiceTrack& voice (int kind) const;
};

/** Every song of the corpus, in a fixed order. */
std::vector<Song> generateSongs();

/** The style a model keeps for pairs answering with outputVoice in a song of genre: "4/4" for the drums of
    four-on-the-floor songs, "acid" for acid bass lines, else empty. */
std::string styleOf (Genre genre, int outputVoice);

/** Writes the corpus into folder: songs/<song>_<voice>.mid for every voice of every song, a list
    "<input>_<output>.pairs" of the pairs of every two different voices (with their styles), and the drum parts
    of each kit in "kit_general.tracks", "kit_house.tracks" and "kit_breaks.tracks". False when a file cannot
    be written. */
bool writeCorpus (const std::string& folder);
} // namespace olvanto::corpus
