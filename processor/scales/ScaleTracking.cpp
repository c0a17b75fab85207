// Following, detecting and learning the scale, and carrying the music along when it changes.
#include "processor/engine/Engine.h"

#include "processor/parameters/ParameterText.h"
#include "processor/steps/MetricWeights.h"
#include "processor/scales/Scales.h"
#include "processor/tokens/StepTokens.h"

namespace
{
// Pitch classes with no more weight than this count as not played.
constexpr double silentWeight = 0.01;

int pitchClassOf (int note)
{
    return ((note % 12) + 12) % 12;
}

int bitOf (int pitchClass)
{
    return 1 << pitchClass;
}

// A root difference as the shorter transposition: a rise of 7 semitones is a fall of 5.
int foldRootDifference (int difference)
{
    const int up = pitchClassOf (difference);
    return up > 6 ? up - 12 : up;
}

// A packed change: old root in bits 0-3, old mask in 4-15, new root in 16-19, new mask in 20-31.
std::int64_t packScale (int root, int mask)
{
    return (std::int64_t) (root & 15) | ((std::int64_t) (mask & chromaticMask) << 4);
}

struct PackedChange
{
    int oldRoot, oldMask, newRoot, newMask;
};

PackedChange unpackChange (std::int64_t packed)
{
    return { (int) (packed & 15), (int) ((packed >> 4) & chromaticMask), (int) ((packed >> 16) & 15),
             (int) ((packed >> 20) & chromaticMask) };
}

int durationCodeOf (std::uint32_t token)
{
    const int code = vorn::tokens::durationCodeOf (token);
    return juce::jlimit (1, 8, code);
}

int stepInBarOf (std::int64_t step)
{
    return (int) (((step % 16) + 16) % 16);
}

} // namespace

//==============================================================================
// Telling the message thread.

void Engine::notifyScaleChanged()
{
    links.scaleChangedFlag.exchange (true);
    links.messageThreadUpdate.triggerAsyncUpdate();
}

//==============================================================================
// Carrying the music over a change.

void Engine::queueScaleChange (int oldRoot, int oldMask, int newRoot, int newMask)
{
    // To or from chromatic there are no degrees to keep: the line is only quantised from then on.
    if (oldMask == chromaticMask || newMask == chromaticMask)
        return;

    if (oldRoot != newRoot && newMask == rotateMask (oldMask, newRoot - oldRoot))
    {
        links.pendingTranspose.fetch_add (foldRootDifference (newRoot - oldRoot));
        return;
    }

    if (oldMask == newMask || countScaleTones (oldMask) != countScaleTones (newMask))
        return;

    // A chain of changes before the next step maps from the scale in force at the first one to the last.
    const std::int64_t newHalf = packScale (newRoot, newMask) << 16;
    auto pending = links.pendingScaleChange.load();
    for (;;)
    {
        const std::int64_t oldHalf = pending < 0 ? packScale (oldRoot, oldMask) : (pending & 0xFFFF);
        if (links.pendingScaleChange.compare_exchange_weak (pending, oldHalf | newHalf))
            break;
    }
}

void Engine::applyPendingScaleChange()
{
    const auto packed = links.pendingScaleChange.exchange (-1);
    const int semitones = links.pendingTranspose.exchange (0);

    // Nothing generated yet: nothing to carry.
    if (melodicVoice.getReferenceNote() < 0)
        return;

    if (packed >= 0)
    {
        const auto change = unpackChange (packed);
        if (change.oldMask != change.newMask && countScaleTones (change.oldMask) == countScaleTones (change.newMask))
        {
            const int shift = bestDegreeShift (change.oldMask, change.newMask);
            const int from = snapToScale (melodicVoice.getReferenceNote(), change.oldMask);
            const int mapped = degreeToNote (noteToDegree (from, 0, change.oldMask) + shift, change.newMask);
            const int placed = quantiseToScaleInRange (foldIntoNoteRange (mapped));
            melodicVoice.moveReference (placed, noteToDegree (placed, change.newRoot, change.newMask)
                                                    - noteToDegree (from, change.oldRoot, change.oldMask));

            // The recent notes follow by degree and keep their distance to the reference.
            recentSteps.moveNotes (
                [&] (int note)
                { return transposeByDegrees (note, change.oldMask, change.newMask, shift) + (placed - mapped); });

            remapStoredStepsToScale (change.oldMask, change.newMask, shift);
        }
    }

    if (semitones != 0)
    {
        const auto scale = links.publishedScale.load();
        const int mask = scale.mask;
        const int root = mask == chromaticMask ? 0 : scale.root;
        const int before = melodicVoice.getReferenceNote();
        const int target = before + semitones;
        const int placed = quantiseToScaleInRange (foldIntoNoteRange (target));
        melodicVoice.moveReference (placed, noteToDegree (placed, root, mask) - noteToDegree (target, root, mask));

        recentSteps.moveNotes ([&] (int note) { return note + (placed - before); });

        keepBars.mapKeptNotes ([semitones] (int note) { return note + semitones; });
    }
}

void Engine::remapStoredStepsToScale (int oldMask, int newMask, int degreeShift)
{
    keepBars.mapKeptNotes ([=] (int note) { return transposeByDegrees (note, oldMask, newMask, degreeShift); });
}

//==============================================================================
// Detection from the input.

double Engine::scoreScale (const double* weights, int root, int mask) const
{
    double in = 0.0, out = 0.0, total = 0.0;
    int empty = 0;
    for (int pc = 0; pc < 12; ++pc)
    {
        total += weights[pc];
        if ((mask & bitOf (pc)) != 0)
        {
            in += weights[pc];
            if (weights[pc] <= silentWeight)
                ++empty;
        }
        else
        {
            out += weights[pc];
        }
    }
    return in - 2.0 * out - 0.05 * total * empty + 0.3 * weights[pitchClassOf (root)];
}

bool Engine::detectScale (const double* weights, int currentRoot, int currentMask, int& newRoot, int& newMask) const
{
    double total = 0.0;
    int active = 0;
    for (int pc = 0; pc < 12; ++pc)
    {
        total += weights[pc];
        if (weights[pc] > silentWeight)
            ++active;
    }
    if (active < 3 || total < 8.0)
        return false;

    // Chromatic (row 0) is never a finding.
    int bestRoot = 0, bestMask = 0;
    double bestScore = 0.0;
    bool haveBest = false;
    for (int root = 0; root < 12; ++root)
    {
        for (int row = 1; row < numTableScales; ++row)
        {
            const int mask = rotateMask (scaleTable[(std::size_t) row].mask, root);
            const double score = scoreScale (weights, root, mask);
            if (! haveBest || score > bestScore)
            {
                haveBest = true;
                bestScore = score;
                bestRoot = root;
                bestMask = mask;
            }
        }
    }

    // A scale nearly as good as the best is kept.
    const bool currentLoses = currentMask == chromaticMask
                              || scoreScale (weights, currentRoot, currentMask) < bestScore - 0.05 * total;
    if (! currentLoses || (bestRoot == currentRoot && bestMask == currentMask))
        return false;

    newRoot = bestRoot;
    newMask = bestMask;
    return true;
}

//==============================================================================
// Learning from the learn channel.

void Engine::followLearning (const juce::MidiBuffer& blockInput)
{
    const int learnMode = intValue (links.cachedParameters.learnmode);
    if (learnMode != lastLearnMode)
    {
        lastLearnMode = learnMode;
        learnAnchorNote = -1;
    }

    if (intValue (links.cachedParameters.scalemode) == ScaleMode::learn)
    {
        for (const auto metadata : blockInput)
            learnScaleFromNote (metadata.getMessage());
    }
    else
    {
        learnAnchorNote = -1;
    }
}

bool Engine::learnScaleFromNote (const juce::MidiMessage& message)
{
    if (intValue (links.cachedParameters.scalemode) != ScaleMode::learn || ! message.isNoteOnOrOff()
        || message.getChannel() != intValue (links.cachedParameters.learnchannel))
        return false;

    const int note = message.getNoteNumber();
    const int pc = pitchClassOf (note);
    const bool noteOn = message.isNoteOn(); // a velocity of 0 is a release

    // Learnt scales are stored directly: learnt notes are not carried over by degree. The flip is one atomic
    // step, so a choice made on the message thread meanwhile is not overwritten with an older mask. Each of
    // the two counts as one change.
    auto flip = [this, pc] { links.publishedScale.toggleMaskBits (bitOf (pc)); };
    auto startAt = [this, pc] { links.publishedScale.publish (pc, bitOf (pc)); };
    auto announce = [this] { notifyScaleChanged(); };

    if (intValue (links.cachedParameters.learnmode) == LearnMode::edit)
    {
        if (! noteOn)
            return true;

        if (learnAnchorNote >= 0)
        {
            // Armed: this note chooses the root.
            startAt();
            learnAnchorNote = -1;
            announce();
        }
        else if (pc == currentScaleRoot.load())
        {
            learnAnchorNote = note;
        }
        else
        {
            flip();
            announce();
        }
        return true;
    }

    if (noteOn)
    {
        if (learnAnchorNote < 0)
        {
            learnAnchorNote = note;
            startAt();
            announce();
        }
        else if (pc != pitchClassOf (learnAnchorNote))
        {
            flip();
            announce();
        }
    }
    else if (note == learnAnchorNote)
    {
        // Releasing the first note ends learning; the message thread returns the mode to Select.
        learnAnchorNote = -1;
        links.learnFinished.exchange (true);
        links.messageThreadUpdate.triggerAsyncUpdate();
    }
    return true;
}

//==============================================================================
// The root heard in the output.

void Engine::redetectRootFromOutput (std::int64_t step)
{
    const auto scale = links.publishedScale.load();
    const int mask = scale.mask;
    const int root = scale.root;
    if (mask == chromaticMask || (mask & bitOf (root)) == 0 || melodicVoice.getReferenceNote() < 0)
        return;

    double weights[12] {};
    int entries = 0;
    for (const auto& recent : recentSteps)
    {
        if (recent.step < step - 32 || recent.step >= step || recent.note < 0)
            continue;
        const int d = durationCodeOf (recent.token);
        weights[pitchClassOf (snapToScale (recent.note, mask))] += 0.5 * (d - 1)
                                                                   + metricWeights[stepInBarOf (recent.step)];
        ++entries;
    }
    if (entries < 4)
        return;

    int strongest = 0;
    for (int pc = 1; pc < 12; ++pc)
        if (weights[pc] > weights[strongest])
            strongest = pc;
    if (strongest == root || weights[root] * 1.25 > weights[strongest])
        return;

    const int steps = scaleStepDistance (strongest, root, mask);
    if (steps == 0)
        return;

    const int moved = moveByScaleSteps (snapToScale (melodicVoice.getReferenceNote(), mask), steps, mask);
    const int placed = quantiseToScaleInRange (foldIntoNoteRange (moved));
    melodicVoice.moveReference (placed, steps + noteToDegree (placed, root, mask) - noteToDegree (moved, root, mask));

    recentSteps.moveNotes ([&] (int note)
                           { return placed + moveByScaleSteps (snapToScale (note, mask), steps, mask) - moved; });
}
