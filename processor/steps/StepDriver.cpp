// The per-step bookkeeping of the engine, the groove seed and the random streams derived from it.
#include "processor/shell/OlvantoAudioProcessor.h"

#include "processor/steps/MetricWeights.h"
#include "processor/tokens/StepTokens.h"

#include <algorithm>
#include <iterator>

namespace
{
// FNV-1a 64-bit offset basis and prime; the bar hash applies the prime to whole step codes, not to bytes.
constexpr std::uint64_t barHashBasis = 0xCBF29CE484222325ull;
constexpr std::uint64_t barHashPrime = 0x100000001B3ull;

// Choice index of the "Auto" scale mode.
constexpr int autoScaleMode = 2;
// How much of the pitch-class evidence survives each bar line.
constexpr double pitchClassDecay = 0.75;
// Evidence a note gets for sounding through a whole step.
constexpr double heldNoteWeight = 0.5;

constexpr int signatureMarker = 0x100;
} // namespace

void OlvantoAudioProcessor::processStep (const Model* model, const Position& position, juce::MidiBuffer& midiOut,
                                         const StepTiming& timing, double sampleRate)
{
    const bool barStart = timing.stepInBar == 0;
    const bool barBoundary = boolValue (cachedParameters.barboundary);

    // 1. A swapped model starts its history afresh; only the very first step of a performance begins with
    //    the start token, since raw models were never trained with one.
    if (model != nullptr)
    {
        const int generation = modelGeneration.load();
        histories.followModelGeneration (generation, model->isRaw);
        if (generation != barMemoryModelGeneration)
        {
            barMemoryModelGeneration = generation;
            resetBarMemory();
        }
    }

    // 2. Close the step that just ended.
    if (stepActive)
    {
        const int s = (int) (((stepIndex % 16) + 16) % 16);
        const bool drumInput = model == nullptr || model->info.inputVoice == drumsVoice;

        const int code = encodeStepInput (s, drumInput);

        int signatureEntry = 0;
        int hashCode = 0;
        if (drumInput)
        {
            signatureEntry = code == 0 ? 0 : (code | signatureMarker);
            hashCode = signatureEntry;
        }
        else if (stepFirstNote >= 0)
        {
            signatureEntry = stepFirstNote + 2;
            hashCode = stepFirstNote % 12 + 2;
        }
        else
        {
            signatureEntry = code != 0 ? 1 : 0;
            hashCode = signatureEntry;
        }

        currentBarSignature[s] = signatureEntry;
        barSignatureStarted = true;

        lastBarCode = hashCode;
        barHash = (barHash ^ (std::uint64_t) (hashCode + 1)) * barHashPrime;

        if (model != nullptr)
            histories.closeStep (model->makeContextToken (code, s), s);
        histories.clearPendingKitToken();

        // Without bar boundaries the kit phrase starts where the input first departs from the bar before,
        // keeping what this bar already played behind the start token.
        if (! barBoundary && previousBarSignatureValid && ! kitRestartedThisBar
            && currentBarSignature[s] != previousBarSignature[s])
        {
            kitRestartedThisBar = true;
            histories.restartKitPhrase (s + 1);
        }
    }

    // 3. A new groove asked for while playing waits for the bar line.
    if (barStart && histories.takeNewGrooveAtNextBar())
        startNewGroove();

    // 4. Turn the bar over.
    if (barStart)
    {
        std::copy (std::begin (currentBarSignature), std::end (currentBarSignature), std::begin (previousBarSignature));
        previousBarSignatureValid = barSignatureStarted;
        kitRestartedThisBar = false;
        std::fill (std::begin (currentBarSignature), std::end (currentBarSignature), 0);
        barHash = barHashBasis;
        // Without bar boundaries a bar is heard as following on from the last step before it.
        if (! barBoundary)
            barHash = ((std::uint64_t) (lastBarCode + 1) ^ barHashBasis) * barHashPrime;
        storeFinishedBar();
    }

    // 5. Kit selection.
    const int kitChoice = intValue (cachedParameters.drumkit);
    if (kitChoice != histories.selectedKitIndex())
    {
        const DrumKit* kit = nullptr;
        if (! drumKits.empty())
            kit = &drumKits[(std::size_t) juce::jlimit (0, (int) drumKits.size() - 1, kitChoice)];
        histories.selectKit (kitChoice, kit);
        resetBarMemory();
    }

    // 6. Kit history restart.
    histories.restartKitHistoryIfDue (barStart, barBoundary);

    // 7. Open the new step and publish it.
    stepIndex = timing.step;
    stepActive = true;
    currentStepInput = nextStepInput;
    nextStepInput.clear();
    currentStep.exchange ((int) timing.step);
    generatedNotes.lastPosition.exchange ((double) timing.step);
    inputNotes.lastPosition.exchange ((double) timing.step);
    retireEndedHeldVoices (timing.step, false);

    // 8. Scale detection at the bar line, then the evidence fades.
    if (barStart)
    {
        if (intValue (cachedParameters.scalemode) == autoScaleMode && model != nullptr
            && model->info.inputVoice != drumsVoice)
        {
            const int oldRoot = currentScaleRoot.load();
            const int oldMask = currentScaleMask.load();
            int newRoot = oldRoot;
            int newMask = oldMask;
            if (detectScale (pitchClassWeights, oldRoot, oldMask, newRoot, newMask))
            {
                queueScaleChange (oldRoot, oldMask, newRoot, newMask);
                currentScaleRoot.exchange (newRoot);
                currentScaleMask.exchange (newMask);
                ++scaleChangeCounter;
                notifyScaleChanged();
            }
        }
        for (auto& weight : pitchClassWeights)
            weight *= pitchClassDecay;
    }

    // 9.
    applyPendingScaleChange();

    // 10. A bar that will not replay a kept one may move the melody's root.
    if (barStart && model != nullptr && model->info.outputVoice != drumsVoice && predictedSlot < 0)
        redetectRootFromOutput (timing.step);

    // 11. The bar gate.
    if (model != nullptr && barGateIsOpen())
        generateStep (model, position, midiOut, timing, sampleRate);
}

bool OlvantoAudioProcessor::barGateIsOpen() const
{
    if (barCounter < 0)
        return false;
    // The parameter's range starts at 1; the guard only keeps a modulo by zero impossible.
    const int every = std::max (1, intValue (cachedParameters.playeverybar));
    const int shift = ((intValue (cachedParameters.shiftbar) % every) + every) % every;
    return barCounter % every == shift;
}

int OlvantoAudioProcessor::encodeStepInput (int stepInBar, bool drumInput)
{
    if (drumInput)
    {
        int code = 0;
        for (int i = 0; i < currentStepInput.count; ++i)
        {
            const auto& event = currentStepInput.events[i];
            if (event.noteOn)
                code |= drumClassBit (event.note, event.velocity);
        }
        return code;
    }

    const auto heldBefore = heldInputNotes;
    const int code = vorn::tokens::encodeMelodicStep (currentStepInput, heldInputNotes, lastInputNote,
                                                      lastInputInterval, stepFirstNote);

    const auto heldThrough = heldBefore & heldInputNotes;
    for (std::size_t n = 0; n < heldThrough.size(); ++n)
        if (heldThrough.test (n))
            pitchClassWeights[n % 12] += heldNoteWeight;
    for (int i = 0; i < currentStepInput.count; ++i)
    {
        const auto& event = currentStepInput.events[i];
        if (event.noteOn && event.note >= 0 && event.note <= 127)
            pitchClassWeights[event.note % 12] += metricWeights[stepInBar & 15];
    }
    return code;
}

int OlvantoAudioProcessor::drumClassBit (int note, int velocity) const
{
    const int drumClass = drumClassForNote (note);
    if (drumClass < 0)
        return 0;
    const auto* threshold = cachedParameters.minvel[(std::size_t) drumClass];
    if (threshold != nullptr && velocity <= intValue (threshold))
        return 0;
    return 1 << drumClass;
}

void OlvantoAudioProcessor::startNewGroove()
{
    juce::Random seedSource;
    seedSource.setSeedRandomly();
    grooveSeed.exchange (seedSource.nextInt64());
    deriveRandomStreams();
    histories.requestKitRestart();
    resetBarMemory();
}

void OlvantoAudioProcessor::deriveRandomStreams()
{
    groove.deriveFrom (grooveSeed.load());
}

int OlvantoAudioProcessor::drumClassForNote (int note) const
{
    return vorn::tokens::drumClassForNote (note);
}
