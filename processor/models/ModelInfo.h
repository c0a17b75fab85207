#pragma once

#include <juce_core/juce_core.h>

/** Voice kinds of a model's input and output. */
enum VoiceKind
{
    drumsVoice = 0,
    bassVoice = 1,
    melodyVoice = 2,
    fxVoice = 3
};

/** "Drums", "Bass", "Melody", "FX"; empty for any other kind. */
juce::String voiceDisplayName (int kind);
/** The lower-case voice name used by the page protocol; empty for any other kind. */
juce::String voiceKeyName (int kind);

/** One model catalog entry, read from a model file's name and header. */
struct ModelInfo
{
    juce::String file;            ///< full path of the model file
    int inputVoice = 0;           ///< voice kind the model listens to
    int outputVoice = 0;          ///< voice kind the model generates
    bool fourOnTheFloor = false;  ///< the file name holds the tag "4otf"
    juce::String description;     ///< the other tags of the name, lower-case, joined with " "
    juce::StringArray styleNames; ///< style names of a version-2 file, in file order, at most 64

    /** The text shown for the model, e.g. "Melody → Drums 4/4 · Lakh". */
    juce::String getDisplayName() const;
};
