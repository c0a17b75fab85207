#pragma once

#include <cstdint>

/** What the input did at each step of the bar being played and of the bar before, and the running hash of
    the bar's steps that seeds the step noise. Audio thread only.

    A signature entry per step: for drum input 0 for silence or 0x100 | the step's class code; for melodic
    input the first note + 2, 1 for a step that only held or released notes, 0 for silence.
*/
class BarSignature
{
public:
    static constexpr int stepsPerBar = 16;

    /** FNV-1a 64-bit offset basis and prime, the one home of both. The bar hash applies the prime to whole
        step codes rather than to bytes. */
    static constexpr std::uint64_t hashBasis = 0xCBF29CE484222325ull;
    static constexpr std::uint64_t hashPrime = 0x100000001B3ull;

    /** One FNV-1a round: value folded into hash. */
    static constexpr std::uint64_t mixIntoHash (std::uint64_t hash, std::uint64_t value)
    {
        return (hash ^ value) * hashPrime;
    }

    /** Back to the start of a performance: no bar heard yet, the hash at its basis. */
    void reset();

    /** Records the step that just closed: its signature entry and its code in the bar hash. code is the step's
        input code, firstNote the first note heard in it (-1 for none, melodic input only). */
    void closeStep (int stepInBar, bool drumInput, int code, int firstNote);

    /** Whether a kit phrase restarts at the closed step: the first step of the bar whose input departs from
        the same step of the bar before. Answers true at most once per bar. */
    bool restartsKitPhraseAt (int stepInBar);

    /** At the bar line the bar played becomes the bar before and the hash starts again; without bar
        boundaries the new hash carries on from the last step's code. */
    void turnBarOver (bool barBoundary);

    /** The entry of stepInBar (0..15) in the bar being played / in the bar before. */
    int current (int stepInBar) const { return currentSignature[stepInBar]; }
    int previous (int stepInBar) const { return previousSignature[stepInBar]; }

    /** All sixteen entries of the bar being played / of the bar before. */
    const int* currentEntries() const { return currentSignature; }
    const int* previousEntries() const { return previousSignature; }

    /** Whether a step has closed since the start of the performance. */
    bool started() const { return signatureStarted; }

    /** Whether the bar before was heard at all (a step had closed when the bar turned over). */
    bool previousValid() const { return previousSignatureValid; }

    /** Whether the kit phrase already restarted in this bar. */
    bool kitRestartedThisBar() const { return kitRestarted; }

    /** The hash of the bar's steps so far. */
    std::uint64_t hash() const { return barHash; }

    /** The hash code of the last closed step. */
    int lastBarCode() const { return lastCode; }

private:
    static constexpr int drumSignatureMarker = 0x100;

    int currentSignature[stepsPerBar] {};  ///< audio thread only
    int previousSignature[stepsPerBar] {}; ///< audio thread only
    bool signatureStarted = false;         ///< audio thread only
    bool previousSignatureValid = false;   ///< audio thread only
    bool kitRestarted = false;             ///< audio thread only
    std::uint64_t barHash = hashBasis;     ///< audio thread only
    int lastCode = 0;                      ///< audio thread only
};
