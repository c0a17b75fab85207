/*
 * Finds the 32-step window on show and turns its notes, and those of the window before it, into
 * var objects for the page. createLiveViewObject reads the step and both last positions once,
 * derives the window start from them and passes each queried note list through
 * createLiveViewNoteArray. Both windows share one origin, so with a start of 32 a note at step 20
 * is sent as -12.
 */
#include "editor/LiveView.h"

#include "processor/shell/OlvantoAudioProcessor.h"

#include <cmath>

namespace LiveView
{
juce::int64 getLiveWindowStart (int currentStep, double lastGeneratedPosition) noexcept
{
    juce::int64 step = currentStep;
    if (currentStep < 0)
    {
        // The last position is the audio thread's step counter; anything not finite shows the first window.
        const auto floored = std::floor (lastGeneratedPosition);
        // The clamp keeps the cast inside int64's range.
        step = std::isfinite (floored) ? static_cast<juce::int64> (juce::jlimit (-9.0e15, 9.0e15, floored)) : 0;
    }
    // Integer division truncates toward zero, so negative steps need their own rounding: -33 gives
    // -((33 + 31) / 32) = -2 and a start of -64, while 37 gives 1 and a start of 32.
    const auto quotient = step >= 0 ? step / windowSteps : -((-step + windowSteps - 1) / windowSteps);
    return quotient * windowSteps;
}

juce::var createLiveViewNoteArray (const std::vector<NoteHistory::Note>& notes, juce::int64 windowStart,
                                   double lastPosition)
{
    juce::Array<juce::var> array;
    array.ensureStorageAllocated (static_cast<int> (notes.size()));
    for (const auto& note : notes)
    {
        // The negated test below also catches NaN. A held note from 30 with lastPosition 33 gets
        // 33 + 1 - 30 = 4 steps.
        auto length = note.length;
        if (! (length >= 0.0))
            length = juce::jmax (0.0, lastPosition + 1.0 - note.start);

        array.add (juce::Array<juce::var> { note.start - static_cast<double> (windowStart), length, note.note,
                                            note.velocity, note.lane });
    }
    return array;
}

juce::var createLiveViewObject (const OlvantoAudioProcessor& processor)
{
    const auto currentStep = processor.currentStep.load();
    const auto outputLast = processor.generatedNotes.lastPosition.load();
    const auto inputLast = processor.inputNotes.lastPosition.load();
    const auto windowStart = getLiveWindowStart (currentStep, outputLast);
    const auto start = static_cast<double> (windowStart);
    const auto end = start + windowSteps;
    const auto previous = start - windowSteps;

    auto* object = new juce::DynamicObject();
    object->setProperty ("windowStart", windowStart);
    object->setProperty ("steps", windowSteps);
    // Step 37 in the window from 32 gives 5; -1 means stopped.
    object->setProperty ("playing", currentStep < 0 ? -1 : static_cast<int> (currentStep - windowStart));
    object->setProperty ("output", createLiveViewNoteArray (processor.generatedNotes.getNotesInRange (start, end),
                                                            windowStart, outputLast));
    object->setProperty (
        "input", createLiveViewNoteArray (processor.inputNotes.getNotesInRange (start, end), windowStart, inputLast));
    object->setProperty (
        "previousOutput",
        createLiveViewNoteArray (processor.generatedNotes.getNotesInRange (previous, start), windowStart, outputLast));
    object->setProperty (
        "previousInput",
        createLiveViewNoteArray (processor.inputNotes.getNotesInRange (previous, start), windowStart, inputLast));
    return juce::var (object);
}
} // namespace LiveView
