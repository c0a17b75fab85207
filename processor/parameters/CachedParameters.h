#pragma once

#include "processor/tokens/DrumVocabulary.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

/** One pointer per parameter, looked up once by ID in the processor's constructor, so the audio thread
    reads current values without a lookup or a lock. The tree owns the parameters; the pointers stay
    valid for the processor's life. Written once before any other thread sees the processor. */
struct CachedParameters
{
    juce::RangedAudioParameter* model = nullptr;
    juce::RangedAudioParameter* minnote = nullptr;
    juce::RangedAudioParameter* maxnote = nullptr;
    juce::RangedAudioParameter* velocitylo = nullptr;
    juce::RangedAudioParameter* velocitymid = nullptr;
    juce::RangedAudioParameter* velocityhi = nullptr;
    juce::RangedAudioParameter* continuity = nullptr;
    juce::RangedAudioParameter* minduration = nullptr;
    juce::RangedAudioParameter* maxduration = nullptr;
    juce::RangedAudioParameter* temperature = nullptr;
    juce::RangedAudioParameter* topp = nullptr;
    juce::RangedAudioParameter* variation = nullptr;
    juce::RangedAudioParameter* barboundary = nullptr;
    juce::RangedAudioParameter* keepbars = nullptr;
    juce::RangedAudioParameter* drumkit = nullptr;
    juce::RangedAudioParameter* lock = nullptr;
    juce::RangedAudioParameter* repeat = nullptr;
    juce::RangedAudioParameter* density = nullptr;
    std::array<juce::RangedAudioParameter*, numDrumClasses> minvel {}; ///< in input drum class order
    std::array<juce::RangedAudioParameter*, numDrumLanes> note {};     ///< in drum lane order
    juce::RangedAudioParameter* maxpoly = nullptr;
    juce::RangedAudioParameter* inversion = nullptr;
    juce::RangedAudioParameter* chordhold = nullptr;
    juce::RangedAudioParameter* norest = nullptr;
    juce::RangedAudioParameter* fourfloor = nullptr;
    juce::RangedAudioParameter* fourstyle = nullptr;
    juce::RangedAudioParameter* acidstyle = nullptr;
    juce::RangedAudioParameter* playeverybar = nullptr;
    juce::RangedAudioParameter* shiftbar = nullptr;
    juce::RangedAudioParameter* exportbars = nullptr;
    juce::RangedAudioParameter* scalemode = nullptr;
    juce::RangedAudioParameter* learnchannel = nullptr;
    juce::RangedAudioParameter* learnmode = nullptr;
    juce::RangedAudioParameter* scaleroot = nullptr;
    juce::RangedAudioParameter* scale = nullptr;

    /** The tree's parameter for every ID, null where it has none. Message thread (the processor's constructor,
        right after the tree is built). */
    static CachedParameters lookUp (const juce::AudioProcessorValueTreeState& tree);

    /** The same from a list of parameters that no tree holds, e.g. those of makeParameters. Message thread. */
    static CachedParameters lookUp (const std::vector<std::unique_ptr<juce::RangedAudioParameter>>& parameters);
};

/** Current plain value of a parameter (any thread). */
inline float plainValue (const juce::RangedAudioParameter* p)
{
    return p->convertFrom0to1 (p->getValue());
}

/** Current value of an int or choice parameter, rounded to the nearest whole number. */
inline int intValue (const juce::RangedAudioParameter* p)
{
    return juce::roundToInt (plainValue (p));
}

/** Current value of a switch: on from 0.5. */
inline bool boolValue (const juce::RangedAudioParameter* p)
{
    return plainValue (p) >= 0.5f;
}
