/*
 * Reduces each closed step of input to one entry and folds it into a running hash of the bar.
 * closeStep has to run first for a step, because restartsKitPhraseAt compares the entry it wrote
 * with the same step one bar earlier. turnBarOver then makes the entries the previous bar and
 * starts the hash again.
 */
#include "processor/steps/BarSignature.h"

#include <algorithm>
#include <iterator>

void BarSignature::reset()
{
    std::fill (std::begin (currentSignature), std::end (currentSignature), 0);
    std::fill (std::begin (previousSignature), std::end (previousSignature), 0);
    signatureStarted = false;
    previousSignatureValid = false;
    kitRestarted = false;
    barHash = hashBasis;
    lastCode = 0;
}

void BarSignature::closeStep (int stepInBar, bool drumInput, int code, int firstNote)
{
    int signatureEntry = 0;
    int hashCode = 0;
    if (drumInput)
    {
        signatureEntry = code == 0 ? 0 : (code | drumSignatureMarker);
        hashCode = signatureEntry;
    }
    else if (firstNote >= 0)
    {
        // The signature keeps the note, the hash only its pitch class, so a transposed answer hashes alike.
        signatureEntry = firstNote + 2;
        // Note 60 gives entry 62 and hash code 2, note 72 gives entry 74 and hash code 2 as well.
        // Adding 2 keeps 0 and 1 free for steps without a first note.
        hashCode = firstNote % 12 + 2;
    }
    else
    {
        signatureEntry = code != 0 ? 1 : 0;
        hashCode = signatureEntry;
    }

    currentSignature[stepInBar] = signatureEntry;
    signatureStarted = true;

    lastCode = hashCode;
    barHash = mixIntoHash (barHash, (std::uint64_t) (hashCode + 1));
}

bool BarSignature::restartsKitPhraseAt (int stepInBar)
{
    if (! previousSignatureValid || kitRestarted || currentSignature[stepInBar] == previousSignature[stepInBar])
        return false;
    kitRestarted = true;
    return true;
}

void BarSignature::turnBarOver (bool barBoundary)
{
    std::copy (std::begin (currentSignature), std::end (currentSignature), std::begin (previousSignature));
    // signatureStarted stays set until reset, so only a turn before the first closed step leaves
    // the previous bar invalid.
    previousSignatureValid = signatureStarted;
    kitRestarted = false;
    std::fill (std::begin (currentSignature), std::end (currentSignature), 0);
    barHash = hashBasis;
    // Without bar boundaries a bar is heard as following on from the last step before it.
    if (! barBoundary)
        barHash = mixIntoHash ((std::uint64_t) (lastCode + 1), hashBasis);
}
