// Melodic notes, chords and held voices.
#include "processor/engine/Engine.h"

#include "processor/emission/ChordRootTable.h"
#include "processor/emission/DensityRanks.h"
#include "processor/scales/Scales.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
constexpr int melodicChannel = 1;
constexpr int stepsPerBar = 16;
constexpr int maxVoices = MelodicVoice::maxVoices;
// Chords over a chromatic scale are built in the major scale on the current root.
constexpr int majorScaleMask = 2741;

// The remainder of a negative number is negative in C++, so a plain % would give an invalid
// degree. Here -2 becomes 5.
int mod7 (int value)
{
    return ((value % 7) + 7) % 7;
}

// Both ends belong to the range. Nothing here orders them, so whoever fills it must pass the
// smaller note as lo.
struct NoteRange
{
    int lo;
    int hi;

    bool contains (int note) const { return note >= lo && note <= hi; }
};

/** The tones of one chord being built: degrees above the chord root, stacked in the chord's scale from the
    lead note (base), which sits at degree f. */
struct ChordTones
{
    int base = 0;
    int mask = 0;
    int f = 0;
    int degrees[maxVoices] {};
    int count = 0;
    // Position of the lead tone in degrees. It is compared with the inversion number, so degrees
    // must be sorted ascending before it is taken.
    int noteIndex = 0;
    NoteRange range {};

    /** Inversion m raises the m lowest tones by an octave; when the lead tone is among them every tone
        moves down an octave instead, so the lead note keeps its pitch. */
    int chordTonePitch (int m, int k) const
    {
        // With lead 60 as the root of a C major triad, inversion 0 gives 60, 64, 67. Inversion 1
        // raises the root to 72 and then lowers everything by 12, giving 60, 52, 55. With lead 64
        // as the third, inversion 1 gives 72, 64, 67 and needs no lowering.
        int p = moveByScaleSteps (base, degrees[k] - f, mask);
        if (k < m)
            p += 12;
        if (noteIndex < m)
            p -= 12;
        return p;
    }

    int countTonesInRange (int m) const
    {
        // The lead tone is left out because it has the same pitch in every inversion and is sent
        // regardless, so it cannot tell two inversions apart.
        int n = 0;
        for (int k = 0; k < count; ++k)
            if (k != noteIndex && range.contains (chordTonePitch (m, k)))
                ++n;
        return n;
    }

    /** Semitones moved between the held chord and this inversion, counted from both sides. */
    std::uint32_t voiceLeadingCost (int m, const int* oldNotes, int oldCount) const
    {
        // Only the tones that would really be sent are compared. From held 60, 64, 67 to 60, 65,
        // 69 the new notes cost 0 + 1 + 2 and the old ones 0 + 1 + 2, so 6 in all. Counting both
        // ways also charges for a held note that has no close successor.
        int newNotes[maxVoices] {};
        int newCount = 0;
        for (int k = 0; k < count; ++k)
        {
            const int p = chordTonePitch (m, k);
            if (k == noteIndex || range.contains (p))
                newNotes[newCount++] = p;
        }

        const auto nearest = [] (int p, const int* notes, int n)
        {
            int best = -1;
            for (int i = 0; i < n; ++i)
            {
                const int d = std::abs (p - notes[i]);
                if (best < 0 || d < best)
                    best = d;
            }
            // With no notes to compare against, best is still -1. Raising it to 0 keeps the
            // unsigned cast from turning it into a huge cost.
            return (std::uint32_t) juce::jmax (0, best);
        };

        std::uint32_t cost = 0;
        for (int i = 0; i < newCount; ++i)
            cost += nearest (newNotes[i], oldNotes, oldCount);
        for (int i = 0; i < oldCount; ++i)
            cost += nearest (oldNotes[i], newNotes, newCount);
        return cost;
    }
};
} // namespace

//==============================================================================
int Engine::foldIntoNoteRange (int note) const
{
    const int a = intValue (links.cachedParameters.minnote);
    const int b = intValue (links.cachedParameters.maxnote);
    // The two parameters may be set in either order, so they are sorted here. The 64-bit type
    // keeps the octave arithmetic below from overflowing for extreme notes.
    const std::int64_t lo = juce::jmin (a, b);
    const std::int64_t hi = juce::jmax (a, b);

    std::int64_t n = note;
    // A negative note stands for no note yet and starts in the middle of the range: 48..72 gives
    // 60.
    if (n < 0)
        n = lo + (hi - lo) / 2;
    // Moves down by the fewest whole octaves that reach hi or below. With hi = 72, note 85 needs
    // (13 + 11) / 12 = 2 octaves and becomes 61.
    if (n > hi)
        n -= 12 * ((n - hi + 11) / 12);
    if (n < lo)
    {
        // In the range 60..64, note 58 first rises to 70, then drops by the width 4 to 66 and 62.
        // When both ends are equal the step is 1, so the loop still ends.
        n += 12 * ((lo - n + 11) / 12);
        // A range narrower than an octave pulls the note in by its width, changing its pitch class.
        while (n > hi)
            n -= juce::jmax<std::int64_t> (1, hi - lo);
    }
    return (int) juce::jlimit<std::int64_t> (0, 127, n);
}

int Engine::quantiseToScaleInRange (int note) const
{
    const int mask = currentScaleMask.load();
    // The chromatic case returns before any range check. emitStepContent therefore folds the note
    // into the range before calling this.
    if (mask == chromaticMask)
        return note;

    const int a = intValue (links.cachedParameters.minnote);
    const int b = intValue (links.cachedParameters.maxnote);
    const int lo = juce::jmin (a, b);
    const int hi = juce::jmax (a, b);

    // Snapping may push a note just past an end of the range, so the range is checked afterwards.
    // The search then walks inwards from that end to the nearest scale tone. If the range holds no
    // scale tone, it stops at the opposite end and the range wins over the scale.
    int s = snapToScale (note, mask);
    if (s > hi)
    {
        s = hi;
        while (! scaleContains (mask, s) && s > lo)
            --s;
    }
    else if (s < lo)
    {
        s = lo;
        while (! scaleContains (mask, s) && s < hi)
            ++s;
    }
    return juce::jlimit (0, 127, s);
}

// Picks the root whose triad contains the lead degree and which chordRootTable rates highest for
// the lead together with the lowest input note. The result is in 0..6.
int Engine::chooseChordRootDegree (int degree, int leadNote, const Model& model, int root, int mask) const
{
    const bool bassOutput = model.info.outputVoice == bassVoice;

    // A model listening to drums hears no input note.
    const int lowest = model.info.inputVoice != drumsVoice ? input.lowestSoundingNote() : -1;

    int upper = degree;
    int lower = absentChordDegree;
    if (lowest >= 0)
    {
        // The input note may lie outside the scale, so it is snapped before its degree is read.
        const int e = mod7 (noteToDegree (snapToScale (lowest, mask), root, mask));
        // On equal pitches a bass output counts as the lower voice, and other outputs as the upper
        // one.
        const bool inputAbove = lowest > leadNote || (lowest == leadNote && bassOutput);
        upper = inputAbove ? e : degree;
        lower = inputAbove ? degree : e;
    }
    else if (bassOutput)
    {
        upper = absentChordDegree;
        lower = degree;
    }

    const float* scores = chordRootTable[upper][lower];
    // The lead can be the root, third or fifth of the chord. For degree 0 the candidates are 0, 5
    // and 4. Only a strictly higher score replaces the current choice, so a tie goes to the
    // earlier entry, with the lead as root first.
    const int rootDegrees[] = { mod7 (degree), mod7 (degree - 2), mod7 (degree - 4) };
    float best = -1.0f;
    int result = degree;
    for (const int candidate : rootDegrees)
    {
        if (scores[candidate] > best)
        {
            best = scores[candidate];
            result = candidate;
        }
    }
    return result;
}

// Adds chord tones to the single lead note of the step. The chord fields of content are filled in
// only at the end, so each early return leaves the lead to be played alone. Scheduling the notes
// is left to emitStepContent.
void Engine::buildChord (StepContent& content, const Model& model, juce::MidiBuffer& midiOut, const StepTiming& timing)
{
    if (content.noteCount < 1)
        return;

    const int voices = juce::jlimit (1, maxVoices, intValue (links.cachedParameters.maxpoly));
    const bool hold = boolValue (links.cachedParameters.chordhold);

    // Turning chord hold off or going down to one voice also ends what is still held from before,
    // even though no new chord may follow.
    if (voices == 1 || ! hold)
        releaseHeldVoices (midiOut, timing, -1, false);
    if (voices == 1)
        return;

    const auto scale = links.publishedScale.load();
    const int root = scale.root;
    const int scaleMask = scale.mask;
    const int chordMask = scaleMask == chromaticMask ? rotateMask (majorScaleMask, root) : scaleMask;

    const int a = intValue (links.cachedParameters.minnote);
    const int b = intValue (links.cachedParameters.maxnote);

    ChordTones chord;
    chord.base = quantiseToScaleInRange (content.notes[0].note);
    chord.mask = chordMask;
    chord.range = { juce::jmin (a, b), juce::jmax (a, b) };

    // Chord roots are only read in seven-tone scales; elsewhere the lead note is the root.
    if (countScaleTones (chordMask) == 7 && scaleContains (chordMask, chord.base))
    {
        const int s = mod7 (noteToDegree (chord.base, root, chordMask));
        const int rootDegree = melodicVoice.getChordRootDegree();
        const int d = mod7 (s - rootDegree);
        // The root stays for the whole bar while the lead is its root, third or fifth, that is, d
        // is 0, 2 or 4. Lead degree 4 over root 0 gives d = 4 and keeps it; degree 1 over root 5
        // gives d = 3 and chooses again. A newly chosen root always puts the lead on 0, 2 or 4.
        if (rootDegree < 0 || melodicVoice.getChordRootBar() != barCounter || d % 2 != 0 || d > 4)
            melodicVoice.setChordRoot (chooseChordRootDegree (s, chord.base, model, root, chordMask), barCounter);
        chord.f = mod7 (s - melodicVoice.getChordRootDegree());
    }
    else
    {
        melodicVoice.clearChordRootDegree();
        chord.f = 0;
    }

    // Stacks thirds from the root and leaves one place for the lead. Three voices with f = 2
    // collect 0 and 4, then add 2, which sorts to 0, 2, 4 with noteIndex 1. Two voices with f = 4
    // give 0 and 4.
    for (int j = 0; chord.count < voices - 1; j += 2)
        if (j != chord.f)
            chord.degrees[chord.count++] = j;
    chord.degrees[chord.count++] = chord.f;
    std::sort (chord.degrees, chord.degrees + chord.count);
    chord.noteIndex = (int) (std::find (chord.degrees, chord.degrees + chord.count, chord.f) - chord.degrees);

    const int requested = juce::jlimit (0, voices - 1, intValue (links.cachedParameters.inversion));

    // The chord held in this bar still stands: the lead note plays over it alone.
    if (hold && melodicVoice.isChordHeld (barCounter, chord.base, voices, requested))
        return;

    // Search around the requested inversion for the one that keeps most tones in range, then the smoothest.
    const int* heldNotes = melodicVoice.getHeldChordNotes();
    const int heldCount = melodicVoice.getHeldChordNoteCount();
    // Smoothness counts only while the inversion setting is unchanged, so a new setting is not
    // pulled back towards the old chord. releaseHeldChord resets only the bar, so the notes of a
    // released chord can still guide the next one.
    const bool useLeading = heldCount > 0 && melodicVoice.getHeldChordInversion() == requested;
    const auto costOf = [&] (int m) { return useLeading ? chord.voiceLeadingCost (m, heldNotes, heldCount) : 0u; };

    int best = chord.countTonesInRange (requested);
    std::uint32_t bestCost = costOf (requested);
    int chosen = requested;
    // Goes outwards from the requested inversion, upper neighbour first: with 4 voices and
    // inversion 1 requested the order is 2, 0, 3. Since a candidate must be strictly better, a
    // full tie stays with the one met first.
    for (int j = 1; j < voices; ++j)
    {
        for (const int m : { requested + j, requested - j })
        {
            if (m < 0 || m > voices - 1)
                continue;
            const int c = chord.countTonesInRange (m);
            const std::uint32_t cost = costOf (m);
            if (c > best || (c == best && cost < bestCost))
            {
                best = c;
                bestCost = cost;
                chosen = m;
            }
        }
    }

    auto& lead = content.notes[0];
    // A held chord lasts at least to the end of the bar: at step 6 the lead gets 10 steps or more.
    // The added tones copy this duration below.
    if (hold)
        lead.duration = juce::jmax (lead.duration, stepsPerBar - timing.stepInBar);

    // The lead stays at index 0, which emitStepContent relies on, and any further notes are
    // overwritten. Chord tones outside the range are dropped rather than folded.
    content.noteCount = 1;
    for (int k = 0; k < chord.count; ++k)
    {
        if (k == chord.noteIndex)
            continue;
        const int p = chord.chordTonePitch (chosen, k);
        if (! chord.range.contains (p) || content.noteCount >= StepContent::maxNotes)
            continue;
        content.notes[content.noteCount++] = { p, lead.duration, lead.velocity, 0 };
    }

    content.chordRootDegree = melodicVoice.getChordRootDegree();
    content.chordBaseNote = chord.base;
    content.voices = voices;
    // Stores the requested inversion, not the chosen one, because isChordHeld and the smoothness
    // test compare it with the setting on later steps.
    content.inversion = requested;
    content.hasChord = true;
}

//==============================================================================
void Engine::emitStepContent (const StepContent& content, int outputVoice, int forcedLanes, const Position& position,
                              juce::MidiBuffer& midiOut, const StepTiming& timing, double sampleRate)
{
    const std::int64_t step = timing.step;

    if (outputVoice == drumsVoice)
    {
        const bool hasNote = content.noteCount > 0;
        // Without a generated note only forced lanes can sound, and they still need a velocity.
        const int velocity = hasNote ? content.notes[0].velocity : drawVelocity (timing.stepInBar, 1);
        const int hits = hasNote ? content.notes[0].hitMask : 0;
        if (hits != 0 || forcedLanes != 0)
            emitDrumHits (hits | forcedLanes, forcedLanes, velocity, position, midiOut, timing, sampleRate,
                          content.laneVelocity);
        // Forced lanes alone do not hold the generator.
        if (hits != 0)
            melodicVoice.holdUntil (step + 1);
        return;
    }

    if (content.noteCount <= 0 || content.holdLength < 1)
        return;

    melodicVoice.holdUntil (step + content.holdLength);
    // The reference gets the same folding and quantising as the sent lead note, so later intervals
    // start from the pitch that is heard.
    melodicVoice.setReferenceNote (quantiseToScaleInRange (foldIntoNoteRange (content.notes[0].note)));

    // This comes before the density test, so a new chord ends the old one even when it is thinned
    // out itself. It must also come before holdChord, since a full release marks the chord as no
    // longer held.
    if (content.hasChord)
        releaseHeldVoices (midiOut, timing, -1, false);

    // A step thinned out by density still holds the generator and moves the reference note.
    const int row = outputVoice == melodyVoice ? melodyDensityRow
                    : outputVoice == fxVoice   ? fxDensityRow
                                               : bassDensityRow;
    const int threshold = densityThreshold (plainValue (links.cachedParameters.density));
    if (densityRanks[row][juce::jlimit (0, stepsPerBar - 1, timing.stepInBar)] >= threshold)
        return;

    const int voices = juce::jlimit (1, maxVoices, intValue (links.cachedParameters.maxpoly));
    const int n = juce::jmin (voices, content.noteCount, StepContent::maxNotes);
    // Cleared only once the step is known to sound. After a thinned step the earlier notes stay
    // listed, so cutLeadNotes can still close their records.
    melodicVoice.clearSoundingNotes();

    if (content.hasChord)
        melodicVoice.holdChord (content.chordRootDegree, content.chordBaseNote, content.voices, content.inversion,
                                barCounter, step + content.notes[0].duration);

    // Read after holdChord, so the notes of a chord that starts on this step count as held too.
    const bool holding = boolValue (links.cachedParameters.chordhold) && melodicVoice.isHoldingChord (barCounter, step);

    int sent[StepContent::maxNotes] {};
    int sentCount = 0;

    for (int i = 0; i < n; ++i)
    {
        const auto& entry = content.notes[i];
        const int p = quantiseToScaleInRange (foldIntoNoteRange (entry.note));
        // Folding and quantising can bring two tones to the same pitch. The second is skipped, as
        // both would share one note-off pitch.
        if (std::find (sent, sent + sentCount, p) != sent + sentCount)
            continue;
        sent[sentCount++] = p;

        int m = entry.duration;

        // A new lead note over the held chord.
        if (holding && i == 0 && ! content.hasChord)
        {
            const HeldVoice* same = melodicVoice.findHeldVoice (p);

            if (same != nullptr && same->endStep >= step + m)
                continue; // it keeps ringing

            if (same != nullptr)
                releaseHeldVoices (midiOut, timing, p, false);
            else
                releaseHeldVoices (midiOut, timing, -1, true); // the chord tones ring on
            // The lead rings at least as long as the chord beneath it: at step 4 with the chord
            // held until 16, a length of 2 becomes 12.
            m = (int) juce::jmax<std::int64_t> (m, melodicVoice.getHeldChordUntilStep() - step);
        }

        // A voice that finds no free held slot is played as an ordinary note, so its record still closes.
        const bool asHeld = holding && melodicVoice.hasFreeHeldVoice();

        scheduleNote (melodicChannel, p, entry.velocity, position, midiOut, timing.sampleOffset, stepsPerBar, m,
                      sampleRate, 0.0);
        // A length of -1 marks a held voice whose end is not known yet. finishNote supplies it
        // when the voice is released or retired, using the id kept in HeldVoice.
        const auto id = links.generatedNotes.addNote (
            { (double) step, asHeld ? -1.0 : (double) m, p, entry.velocity, melodicChannel, -1 });

        if (content.hasChord)
            melodicVoice.addHeldChordNote (p);

        if (asHeld)
            melodicVoice.addHeldVoice ({ p, id, step + m, i == 0 });
        else
            melodicVoice.addSoundingNote ({ id, step + m });
    }
}

//==============================================================================
void Engine::releaseHeldVoices (juce::MidiBuffer& midiOut, const StepTiming& timing, int note, bool leadOnly)
{
    // A negative note matches every pitch, and leadOnly narrows the choice to lead voices.
    melodicVoice.removeHeldVoices ([note, leadOnly] (const HeldVoice& voice)
                                   { return (note < 0 || voice.note == note) && (! leadOnly || voice.lead); },
                                   [&] (const HeldVoice& voice)
                                   {
                                       // Bring the voice's queued note-off forward to now; none queued means it has
                                       // already ended.
                                       endQueuedNote (melodicChannel, voice.note, midiOut, timing.sampleOffset);
                                       // The record never ends later than the voice was due to: a
                                       // voice due at step 8 and released at step 10 is closed at
                                       // 8.
                                       links.generatedNotes.finishNote (
                                           voice.historyId, (double) juce::jmin (timing.step, voice.endStep));
                                   });

    // Only a full release gives up the chord itself. After a release by pitch or of leads alone,
    // later notes can still play over it.
    if (note < 0 && ! leadOnly)
        melodicVoice.releaseHeldChord();
}

void Engine::cutLeadNotes (juce::MidiBuffer& midiOut, const StepTiming& timing)
{
    // Held leads must go first: the filter below spares every pitch that is still held, and would
    // otherwise spare them as well.
    releaseHeldVoices (midiOut, timing, -1, true);

    endQueuedNotesExcept (melodicChannel, midiOut, timing.sampleOffset,
                          [this] (int note) { return melodicVoice.findHeldVoice (note) != nullptr; });

    for (int i = 0; i < melodicVoice.getSoundingNoteCount(); ++i)
    {
        const auto& sounding = melodicVoice.getSoundingNote (i);
        // Notes that ended earlier already have the right length in the history and are left
        // alone.
        if (sounding.endStep > timing.step)
            links.generatedNotes.finishNote (sounding.historyId, (double) timing.step);
    }
    melodicVoice.clearSoundingNotes();

    // Ends the hold at the current step, so isHolding answers false and the generator may choose
    // again at once.
    melodicVoice.holdUntil (timing.step);
}

// A voice due at step 16 is retired from step 16 on, which frees its slot for hasFreeHeldVoice.
// With all set, voices that are not yet due are closed at step.
void Engine::retireEndedHeldVoices (std::int64_t step, bool all)
{
    // Their note-offs are already queued (or flushed at a stop); only the history records close here.
    melodicVoice.removeHeldVoices (
        [step, all] (const HeldVoice& voice) { return all || voice.endStep <= step; },
        [this, step] (const HeldVoice& voice)
        { links.generatedNotes.finishNote (voice.historyId, (double) juce::jmin (step, voice.endStep)); });
}
