// Playing a bar of the keep-bars memory again: a stored step in place of a generated one.
#include "processor/engine/Engine.h"

void Engine::replayStoredStep (const GeneratedStep& stored, const Model& model, bool useKit, int forcedLanes,
                               const Position& position, juce::MidiBuffer& midiOut, const StepTiming& timing,
                               double sampleRate)
{
    const int s = timing.stepInBar;
    keepBars.barStep (s) = stored;

    if (! stored.hasContent)
    {
        if (forcedLanes != 0)
            emitDrumHits (forcedLanes, forcedLanes, drawVelocity (s, 1), position, midiOut, timing, sampleRate,
                          nullptr);
        return;
    }

    const auto& content = stored.content;
    const int outputVoice = model.info.outputVoice;

    if (outputVoice != drumsVoice)
    {
        // A replayed step breaks into whatever the generator was still holding.
        if (melodicVoice.isHolding (timing.step))
            cutLeadNotes (midiOut, timing);
        if (content.noteCount > 0
            && (intValue (links.cachedParameters.maxpoly) < 2 || ! boolValue (links.cachedParameters.chordhold)))
            releaseHeldVoices (midiOut, timing, -1, false);
        if (content.hasChord)
            melodicVoice.setChordRoot (content.chordRootDegree, barCounter);
        if (stored.hasToken)
            recentSteps.record (timing.step, stored.token, stored.tokenNote);
    }
    else if (useKit && stored.hasToken)
    {
        // The kit history goes on with the hits played again.
        histories.setPendingKitToken (stored.token);
    }

    emitStepContent (content, outputVoice, forcedLanes, position, midiOut, timing, sampleRate);
}
