// The engine's construction and the edges of a performance: its start, its input notes and its end.
#include "processor/engine/Engine.h"

#include "processor/emission/DensityRanks.h"
#include "processor/timing/TimelineMath.h"

#include <algorithm>
#include <cmath>

Engine::Engine (const EngineLinks& engineLinks) : links (engineLinks), candidates (engineLinks.cachedParameters)
{
    std::copy (&densityRankTable[0][0], &densityRankTable[0][0] + numDensityRows * 16, &densityRanks[0][0]);
}

void Engine::recordInputNote (const Model* model, const juce::MidiMessage& message, double position)
{
    const bool isNoteOn = message.isNoteOn();
    const int note = message.getNoteNumber();

    // An event more than half a step before the next boundary still belongs to the step being played.
    const auto nearestStep = vorn::timeline::toStep (std::round (position));
    if (stepActive && nearestStep <= stepIndex)
        input.addToCurrentStep ({ isNoteOn, note, (int) message.getVelocity() });
    else
        input.addToNextStep ({ isNoteOn, note, (int) message.getVelocity() });

    if (const auto openId = input.takeOpenNoteId (note); openId != 0)
        links.inputNotes.finishNote (openId, position);

    if (! isNoteOn)
        return;

    // Without a model at hand the input is taken for drums.
    int lane = -1;
    if (model == nullptr || model->info.inputVoice == drumsVoice)
    {
        lane = drumClassForNote (note);
        if (lane < 0)
            return;
    }
    input.setOpenNoteId (note, links.inputNotes.addNote (
                                   { position, -1.0, note, (int) message.getVelocity(), message.getChannel(), lane }));
}

void Engine::resetForPlaybackStart()
{
    deriveRandomStreams();
    clearQueue();

    barCounter = -1;
    stepIndex = 0;
    stepActive = false;
    histories.reset();

    barSignature.reset();

    input.reset();

    melodicVoice.reset();

    links.pendingTranspose.exchange (0);
    links.pendingScaleChange.exchange (-1);

    recentSteps.reset();

    keepBars.reset();

    links.generatedNotes.clear();
    links.inputNotes.clear();
}

void Engine::finishPerformance (juce::MidiBuffer& midiOut)
{
    // A new groove asked for while playing would otherwise wait for a bar line that never comes.
    if (histories.takeNewGrooveAtNextBar())
        startNewGroove();

    flushNoteOffs (midiOut);

    const double endStep = (double) (stepIndex + 1);
    input.closeOpenNotes ([this, endStep] (std::uint64_t id) { links.inputNotes.finishNote (id, endStep); });

    retireEndedHeldVoices (stepIndex + 1, true);
}
