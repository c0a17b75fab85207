#pragma once

#include "processor/history/NoteHistory.h"

#include <juce_core/juce_core.h>

class OlvantoAudioProcessor;

/** The two-bar window of input and generated notes that the page's live rolls show, built from the
    processor's note histories. Message thread: it reads the audio thread's atomics once per use and
    copies the notes under each history's lock.
*/
namespace LiveView
{
/** Steps in the window: two bars of 4/4. */
inline constexpr int windowSteps = 32;

/** The window's first step: the step being played, or the last position when stopped (currentStep
    negative), floor-divided by 32 and multiplied back, so -1 gives -32. */
juce::int64 getLiveWindowStart (int currentStep, double lastGeneratedPosition) noexcept;

/** One note array: per note [start - windowStart, length, note, velocity, lane]; a held note (negative
    length) reaches to the end of the step being played, lastPosition + 1, or 0 when that is not after
    its start. */
juce::var createLiveViewNoteArray (const std::vector<NoteHistory::Note>& notes, juce::int64 windowStart,
                                   double lastPosition);

/** The live-view object: windowStart, steps, playing, output, input, previousOutput, previousInput. */
juce::var createLiveViewObject (const OlvantoAudioProcessor& processor);
} // namespace LiveView
