// The processor's candidate lists for a step: the lookup handed the histories, the selected kit, the bar
// before and the recent steps it reads.
#include "processor/engine/Engine.h"

CandidateSpan Engine::getModelCandidates (const Model& model, int stepInBar, int firstStyle, int secondStyle)
{
    return candidates.getModelCandidates (model, histories.modelHistory(), stepInBar, firstStyle, secondStyle);
}

CandidateSpan Engine::getKitCandidates (int stepInBar)
{
    const auto* kit = histories.selectedKit();
    if (kit == nullptr)
        return {};
    return candidates.getKitCandidates (*kit, histories.kitHistory(), stepInBar);
}

CandidateSpan Engine::applyLock (CandidateSpan list, int stepInBar, int inputVoice)
{
    // Signature entries from 2 up stand for a hit or a note of the input at that step.
    const bool inputHit = barSignature.started() && barSignature.previous (((stepInBar % 16) + 16) % 16) >= 2;
    return candidates.applyLock (list, inputVoice, inputHit);
}

CandidateSpan Engine::applyRepeat (CandidateSpan list, std::int64_t step, const Model& model, int referenceNote)
{
    return candidates.applyRepeat (list, step, model, referenceNote, recentSteps);
}
