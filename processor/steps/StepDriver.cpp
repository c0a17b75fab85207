// The per-step bookkeeping of the engine, the groove seed and the random streams derived from it.
#include "processor/engine/Engine.h"

#include "processor/parameters/ParameterText.h"
#include "processor/tokens/StepTokens.h"

#include <algorithm>
#include <iterator>

namespace
{
// How much of the pitch-class evidence survives each bar line.
constexpr double pitchClassDecay = 0.75;
} // namespace

// Closing comes first because stepIndex and the current input still belong to the step that ended;
// openStep replaces both. The sixteenth step is therefore in the signature before turnBarOver
// files the bar. The gate at the end holds back generateStep alone, so signature, histories and
// scale evidence go on through the bars the engine sits out.
void Engine::processStep (const Model* model, const Position& position, juce::MidiBuffer& midiOut,
                          const StepTiming& timing, double sampleRate)
{
    const bool barStart = timing.stepInBar == 0;
    const bool barBoundary = boolValue (links.cachedParameters.barboundary);

    followModelSwap (model);
    closeEndedStep (model, barBoundary);
    startGrooveAtBarLine (barStart);
    turnBarOver (barStart, barBoundary);
    followKitChoice();
    restartKitHistory (barStart, barBoundary);
    openStep (timing);
    detectScaleAtBarLine (model, barStart);
    applyPendingScaleChange();
    followOutputRoot (model, timing, barStart);
    if (model != nullptr && barGateIsOpen())
        generateStep (model, position, midiOut, timing, sampleRate);
}

void Engine::followModelSwap (const Model* model)
{
    if (model != nullptr)
    {
        const int generation = links.modelGeneration.load();
        histories.followModelGeneration (generation, model->isRaw);
        keepBars.followModelGeneration (generation);
    }
}

void Engine::closeEndedStep (const Model* model, bool barBoundary)
{
    if (stepActive)
    {
        // The double modulo keeps a negative step index inside the bar: -3 % 16 is -3 in C++, and
        // adding 16 gives step 13.
        const int s = (int) (((stepIndex % 16) + 16) % 16);
        const bool drumInput = model == nullptr || model->info.inputVoice == drumsVoice;

        // Has to run before closeStep: for melodic input the encoding also sets the first note
        // that getStepFirstNote returns.
        const int code = encodeStepInput (s, drumInput);

        barSignature.closeStep (s, drumInput, code, input.getStepFirstNote());

        if (model != nullptr)
            histories.closeStep (model->makeContextToken (code, s), s);
        // Clearing after closeStep leaves the ended step's kit token in place while the histories
        // close the step. Without a model the token is dropped unrecorded.
        histories.clearPendingKitToken();

        // Without bar boundaries the kit phrase starts where the input first departs from the bar before,
        // keeping what this bar already played behind the start token.
        if (! barBoundary && barSignature.restartsKitPhraseAt (s))
            histories.restartKitPhrase (s + 1);
    }
}

void Engine::startGrooveAtBarLine (bool barStart)
{
    // barStart is tested first, so a request made inside a bar is not taken before the bar line.
    if (barStart && histories.takeNewGrooveAtNextBar())
        startNewGroove();
}

void Engine::turnBarOver (bool barStart, bool barBoundary)
{
    if (barStart)
    {
        // The signature turns over first, since storeFinishedBar looks for the finished bar in the
        // signature's bar before.
        barSignature.turnBarOver (barBoundary);
        keepBars.storeFinishedBar (boolValue (links.cachedParameters.keepbars), barSignature);
    }
}

void Engine::followKitChoice()
{
    const int kitChoice = intValue (links.cachedParameters.drumkit);
    if (kitChoice != histories.selectedKitIndex())
    {
        const DrumKit* kit = nullptr;
        // The index is clamped but the raw choice is handed on: with three kits, choice 7 selects
        // the kit at index 2. Without kits the pointer stays null.
        if (! links.drumKits.empty())
            kit = &links.drumKits[(std::size_t) juce::jlimit (0, (int) links.drumKits.size() - 1, kitChoice)];
        histories.selectKit (kitChoice, kit);
        // The stored bars hold hits drawn with the former kit, and a replay would bring them back.
        keepBars.clear();
    }
}

void Engine::restartKitHistory (bool barStart, bool barBoundary)
{
    histories.restartKitHistoryIfDue (barStart, barBoundary);
}

void Engine::openStep (const StepTiming& timing)
{
    stepIndex = timing.step;
    stepActive = true;
    // Overwrites the current input with what was collected for this step, so the ended step must
    // have been encoded by now.
    input.beginStep();
    links.currentStep.exchange ((int) timing.step);
    links.generatedNotes.lastPosition.exchange ((double) timing.step);
    links.inputNotes.lastPosition.exchange ((double) timing.step);
    retireEndedHeldVoices (timing.step, false);
}

void Engine::detectScaleAtBarLine (const Model* model, bool barStart)
{
    if (barStart)
    {
        if (intValue (links.cachedParameters.scalemode) == ScaleMode::autoDetect && model != nullptr
            && model->info.inputVoice != drumsVoice)
        {
            // The old root and mask are kept beside the new ones because queueScaleChange needs
            // both. The queued change is applied later in the same processStep call, before the
            // step is generated.
            const auto oldScale = links.publishedScale.load();
            const int oldRoot = oldScale.root;
            const int oldMask = oldScale.mask;
            int newRoot = oldRoot;
            int newMask = oldMask;
            if (detectScale (input.getPitchClassWeights(), oldRoot, oldMask, newRoot, newMask))
            {
                queueScaleChange (oldRoot, oldMask, newRoot, newMask);
                links.publishedScale.publish (newRoot, newMask);
                notifyScaleChanged();
            }
        }
        // Decays after detection, so the bar just heard counts in full, and in every scale mode.
        // Evidence of 4 weighs 3 after one bar line and 2.25 after two.
        input.decayPitchClassWeights (pitchClassDecay);
    }
}

void Engine::followOutputRoot (const Model* model, const StepTiming& timing, bool barStart)
{
    // Relies on turnBarOver having renewed the prediction. When a stored bar is expected, the root
    // is left alone.
    if (barStart && model != nullptr && model->info.outputVoice != drumsVoice && keepBars.predictedSlot() < 0)
        redetectRootFromOutput (timing.step);
}

bool Engine::barGateIsOpen() const
{
    if (barCounter < 0)
        return false;
    // The parameter's range starts at 1; the guard only keeps a modulo by zero impossible.
    const int every = std::max (1, intValue (links.cachedParameters.playeverybar));
    // A negative shift counts back from the end of the cycle: with every = 4 and shift -1 the
    // result is 3, so bars 3, 7 and 11 play.
    const int shift = ((intValue (links.cachedParameters.shiftbar) % every) + every) % every;
    return barCounter % every == shift;
}

int Engine::encodeStepInput (int stepInBar, bool drumInput)
{
    if (drumInput)
    {
        // The class bits are or-ed, so repeated hits of a class and their order make no
        // difference: classes 0 and 2 give 1 | 4 = 5.
        int code = 0;
        const auto& events = input.getCurrentStepInput();
        for (int i = 0; i < events.count; ++i)
        {
            const auto& event = events.events[i];
            if (event.noteOn)
                code |= drumClassBit (event.note, event.velocity);
        }
        return code;
    }

    return input.encodeMelodicStep (stepInBar);
}

int Engine::drumClassBit (int note, int velocity) const
{
    const int drumClass = drumClassForNote (note);
    if (drumClass < 0)
        return 0;
    const auto* threshold = links.cachedParameters.minvel[(std::size_t) drumClass];
    // The velocity has to exceed the threshold: at 20, a hit of 20 is ignored and one of 21
    // counts. A class without a threshold takes every hit.
    if (threshold != nullptr && velocity <= intValue (threshold))
        return 0;
    return 1 << drumClass;
}

void Engine::startNewGroove()
{
    juce::Random seedSource;
    seedSource.setSeedRandomly();
    // The seed must be stored before deriveRandomStreams, which reads it back from links.
    links.grooveSeed.exchange (seedSource.nextInt64());
    deriveRandomStreams();
    histories.requestKitRestart();
    keepBars.clear();
}

// Only leaves a request; startGrooveAtBarLine acts on it at the next bar start, so the bar being
// played keeps its groove.
void Engine::startNewGrooveAtNextBar()
{
    histories.requestNewGrooveAtNextBar();
}

void Engine::deriveRandomStreams()
{
    groove.deriveFrom (links.grooveSeed.load());
}

int Engine::drumClassForNote (int note) const
{
    return vorn::tokens::drumClassForNote (note);
}
