// Choosing and emitting the answering voice's step.
#include "processor/engine/Engine.h"

#include "processor/candidates/Sampling.h"
#include "processor/scales/Scales.h"
#include "processor/tokens/StepTokens.h"

#include <optional>

namespace
{
constexpr int bdLane = 0;
constexpr int sdLane = 1;

using vorn::tokens::durationCodeOf;

/** The lanes a drum-model token hits: its low four bits are bd, sd, ch and oh, then mt and cy. */
int drumModelHitMask (std::uint32_t token)
{
    // The last two lanes are not adjacent to the first four, hence the separate shifts: token 0x25
    // gives 0x5 | 1 << 10 = 0x405.
    int mask = (int) (token & 0xF);
    if ((token & 0x10) != 0)
        mask |= 1 << 5;
    if ((token & 0x20) != 0)
        mask |= 1 << 10;
    return mask;
}

/** Makes content a drum step: one entry holding the lanes hit and the step's velocity. */
void setDrumStep (StepContent& content, int hitMask, int velocity)
{
    content.holdLength = 1;
    content.noteCount = 1;
    // A non-zero hitMask is what marks the entry as drums; mapKeptNotes would transpose an entry
    // with mask 0 as a pitched note. Callers therefore come here only with at least one lane hit.
    content.notes[0] = { 0, 1, velocity, hitMask };
}
} // namespace

// Tries a kept bar first, then lets a sounding melodic note run on, and only then draws a new
// token. The forced lanes are handed to the replay and to emitStepContent, and the two silent
// exits emit them directly, so they do not depend on a token being chosen.
void Engine::generateStep (const Model* model, const Position& position, juce::MidiBuffer& midiOut,
                           const StepTiming& timing, double sampleRate)
{
    if (model == nullptr)
        return;

    const int s = ((timing.stepInBar % 16) + 16) % 16;
    const int outputVoice = model->info.outputVoice;
    const bool drumOutput = outputVoice == drumsVoice;

    const int forced = forcedDrumLanes (drumOutput, s);
    const auto emitForcedOnly = [&]
    {
        if (forced != 0)
            emitDrumHits (forced, forced, drawVelocity (s, 1), position, midiOut, timing, sampleRate, nullptr);
    };

    const bool useKit = drumOutput && histories.kitTrie() != nullptr;

    auto& record = keepBars.barStep (s);
    // Clears what the same step of an earlier bar left here, so that an early return does not
    // leave old content in the record.
    record = GeneratedStep();

    if (replayKeptStep (model, useKit, forced, position, midiOut, timing, sampleRate))
        return;

    // A melodic note is still sounding.
    if (melodicVoice.isHolding (timing.step))
    {
        emitForcedOnly();
        return;
    }

    // Set before the lookup, so a step that finds no candidates is recorded as a silent step with
    // content, unlike a step under a held note, which has returned above with hasContent false.
    record.hasContent = true;

    CandidateSpan stepCandidates = lookUpCandidates (model, s, useKit);
    if (stepCandidates.count <= 0)
    {
        emitForcedOnly();
        return;
    }

    StepContent content;
    int ref = 0;
    std::uint32_t token = 0;
    // If no candidate is chosen, content stays at its defaults and is still recorded and emitted,
    // together with the forced lanes.
    if (chooseToken (model, stepCandidates, timing, s, useKit, ref, token))
        decodeToken (model, token, ref, useKit, timing, s, midiOut, content);

    record.content = content;
    emitStepContent (content, outputVoice, forced, position, midiOut, timing, sampleRate);
}

int Engine::forcedDrumLanes (bool drumOutput, int s) const
{
    const auto& c = links.cachedParameters;

    // Force 4/4: bd on every beat, sd on the backbeats.
    int forced = 0;
    if (drumOutput && boolValue (c.fourfloor))
    {
        // Steps 0, 4, 8 and 12 get bd, steps 4 and 12 also sd, so at step 4 the mask is 1 | 2 = 3.
        if (s % 4 == 0)
            forced |= 1 << bdLane;
        if (s % 8 == 4)
            forced |= 1 << sdLane;
    }
    return forced;
}

bool Engine::replayKeptStep (const Model* model, bool useKit, int forced, const Position& position,
                             juce::MidiBuffer& midiOut, const StepTiming& timing, double sampleRate)
{
    const auto& c = links.cachedParameters;
    const int s = ((timing.stepInBar % 16) + 16) % 16;

    if (boolValue (c.keepbars))
    {
        // Marked before the search, so steps that later turn out held or silent also count as
        // answered. With keepbars off nothing is marked.
        keepBars.markStepRecorded (s);
        // The step being opened has not been closed into the signature yet; its own input is added
        // only when the next step begins.
        if (const auto* stored = keepBars.findStoredStep (s, barSignature))
        {
            replayStoredStep (*stored, *model, useKit, forced, position, midiOut, timing, sampleRate);
            return true;
        }
    }
    return false;
}

CandidateSpan Engine::lookUpCandidates (const Model* model, int s, bool useKit)
{
    const auto& c = links.cachedParameters;

    // -1 stands for a style that is switched off. The styles affect only the model's candidates;
    // the kit lookup does not receive them.
    const int firstStyle = boolValue (c.acidstyle) ? model->acidStyleIndex : -1;
    const int secondStyle = boolValue (c.fourstyle) ? model->fourStyleIndex : -1;

    CandidateSpan stepCandidates;
    if (useKit)
    {
        stepCandidates = getKitCandidates (s);
        if (stepCandidates.count > 0)
            stepCandidates = applyLock (stepCandidates, s, model->info.inputVoice);
    }
    else
    {
        stepCandidates = getModelCandidates (*model, s, firstStyle, secondStyle);
    }
    return stepCandidates;
}

int Engine::noteOfToken (int ref, std::uint32_t token) const
{
    // A token whose interval bits equal intervalOffset repeats ref, and one less lies a semitone
    // lower. The sum can leave the playable range, hence the folding.
    return foldIntoNoteRange (ref - vorn::tokens::intervalOffset + (int) (token & vorn::tokens::intervalBits));
}

// Returns false when no candidate is accepted. ref is set either way, and decodeToken must get the
// same ref, because the token holds only an interval.
bool Engine::chooseToken (const Model* model, CandidateSpan stepCandidates, const StepTiming& timing, int s,
                          bool useKit, int& ref, std::uint32_t& token)
{
    const auto& c = links.cachedParameters;
    const bool drumOutput = model->info.outputVoice == drumsVoice;

    const double temperature = juce::jlimit (0.1f, 2.0f, plainValue (c.temperature));
    const double topP = juce::jlimit (0.1f, 1.0f, plainValue (c.topp));
    // At variation 0.5 a step rerolls with probability 0.125, about once in eight bars. Replayed
    // and held steps do not get here and so keep their seed.
    const float variation = juce::jlimit (0.0f, 1.0f, plainValue (c.variation));

    // Each step position keeps its noise seed into the next bars until a re-roll, with probability V^3.
    if (variation < 1.0f)
        groove.rerollStepNoise (s, variation);

    const auto scale = links.publishedScale.load();
    const int root = scale.root;
    const int mask = scale.mask;
    const bool chromatic = mask == chromaticMask;

    // Before any lead note the line starts in the middle of the range, on the root below it.
    ref = melodicVoice.getReferenceNote();
    if (ref < 0)
    {
        ref = foldIntoNoteRange (-1);
        // Takes off the distance to the root below: from 64 with root 2, 62 % 12 = 2 gives 62.
        // From 60 the distance is 10, giving 50, which may lie under the range and is folded
        // again.
        if (! chromatic)
            ref = foldIntoNoteRange (ref - (((ref - root) % 12) + 12) % 12);
    }

    if (! drumOutput)
        stepCandidates = applyRepeat (stepCandidates, timing.step, *model, ref);

    // The chromatic scale has no root of its own, so degrees are counted from C.
    const int degreeRoot = chromatic ? 0 : root;
    const int lastInputNote = input.getLastInputNote();
    // An empty optional means no input note has been heard, which must stay distinct from degree
    // 0.
    const auto inputDegree = lastInputNote >= 0 ? std::optional<int> (
                                 noteToDegree (snapToScale (lastInputNote, mask), degreeRoot, mask))
                                                : std::nullopt;

    // Kit tokens pack levels per lane and cannot be read as model tokens, so the filter gets no
    // model for them.
    const Model* filterModel = useKit ? nullptr : model;
    const auto accept = [this, filterModel, useKit] (std::uint32_t t)
    { return acceptCandidate (filterModel, useKit, t); };

    bool chosen = false;
    if (variation >= 1.0f)
    {
        chosen = sampleTopP (stepCandidates, accept, temperature, topP, groove.sampler(), token);
    }
    else
    {
        // The seed joins the step's own noise with the hash of the steps closed so far in the bar.
        // While neither changes, the same candidates and settings give the same choice, which is
        // how a repeated input gets its answer back.
        const std::uint64_t seed = groove.noiseSeedOfStep (s, barSignature.hash());
        // At Variation 0 pitched candidates are hashed by their degree relation to the input, so the same
        // melodic answer comes back in any key.
        const bool rewriteNotes = variation <= 0.0f && ! drumOutput;
        // The note is snapped to the scale first, so tokens that end up on the same scale note
        // share a degree.
        const auto degreeOfToken = [&] (std::uint32_t t)
        { return noteToDegree (quantiseToScaleInRange (noteOfToken (ref, t)), degreeRoot, mask); };
        const auto keyOfToken = [&] (std::uint32_t t) {
            return rewriteNoteToken (t, rewriteNotes, degreeOfToken, melodicVoice.getReferenceDegreeShift(),
                                     inputDegree);
        };
        chosen = sampleGumbel (stepCandidates, accept, temperature, topP, seed, keyOfToken, token);
    }
    return chosen;
}

// Reads the token in one of three ways: two level bits per lane for a kit, lane bits for a drum
// model, interval and duration for a melodic voice. A rest leaves content untouched but is still
// recorded as a token.
void Engine::decodeToken (const Model* model, std::uint32_t token, int ref, bool useKit, const StepTiming& timing,
                          int s, juce::MidiBuffer& midiOut, StepContent& content)
{
    const auto& c = links.cachedParameters;
    const bool drumOutput = model->info.outputVoice == drumsVoice;
    auto& record = keepBars.barStep (s);

    if (useKit)
    {
        histories.setPendingKitToken (token);
        int hitMask = 0;
        for (int lane = 0; lane < numDrumLanes; ++lane)
        {
            // Lane n sits in bits 2n and 2n + 1: token 9 (binary 1001) is level 1 on lane 0 and
            // level 2 on lane 1, so hitMask becomes 3.
            const int level = (int) ((token >> (2 * lane)) & 3);
            if (level == 0)
                continue;
            hitMask |= 1 << lane;
            const auto* levelParameter = level == 1 ? c.velocitylo : level == 2 ? c.velocitymid : c.velocityhi;
            content.laneVelocity[lane] = intValue (levelParameter);
        }
        if (hitMask != 0)
            setDrumStep (content, hitMask, drawVelocity (s, 1));
    }
    else if (drumOutput)
    {
        const int hitMask = durationCodeOf (token) != 0 ? drumModelHitMask (token) : 0;
        if (hitMask != 0)
            setDrumStep (content, hitMask, drawVelocity (s, 1));
    }
    else if (durationCodeOf (token) != 0)
    {
        const int minDuration = intValue (c.minduration);
        const int maxDuration = intValue (c.maxduration);
        // Sorting the limits keeps the range valid when the minimum is set above the maximum: 8
        // and 3 allow 3 to 8, and a code of 12 becomes 8.
        const int duration = juce::jlimit (juce::jmin (minDuration, maxDuration), juce::jmax (minDuration, maxDuration),
                                           durationCodeOf (token));
        content.holdLength = duration;
        content.noteCount = 1;
        content.notes[0] = { noteOfToken (ref, token), duration, drawVelocity (s, duration), 0 };
        // Comes after the lead note is written, since the chord is built into the same content.
        buildChord (content, *model, midiOut, timing);
    }

    record.hasToken = true;
    record.token = token;
    // The token's note is kept snapped to the scale, while content received the unsnapped one. -1
    // marks drums and rests, which mapKeptNotes leaves alone.
    record.tokenNote = ! drumOutput && durationCodeOf (token) != 0 ? quantiseToScaleInRange (noteOfToken (ref, token))
                                                                   : -1;
    if (! drumOutput)
        recentSteps.record (timing.step, token, record.tokenNote);
}
