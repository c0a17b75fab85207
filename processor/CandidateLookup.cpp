// The candidate list of a step: the context walk over the trie, the mix of contexts and the shaping.
#include "processor/OlvantoAudioProcessor.h"

void OlvantoAudioProcessor::collectContextMatches (const TrieNode* /*root*/, const std::uint32_t* /*history*/,
                                                   int /*historyLength*/, int /*maxDepth*/,
                                                   std::vector<ContextMatch>& matches)
{
    matches.clear();
}

CandidateSpan OlvantoAudioProcessor::getModelCandidates (const Model& /*model*/, int /*stepInBar*/,
                                                         int /*firstStyle*/, int /*secondStyle*/)
{
    return {};
}

CandidateSpan OlvantoAudioProcessor::getKitCandidates (int /*stepInBar*/)
{
    return {};
}

CandidateSpan OlvantoAudioProcessor::mixContextDistributions (const CandidateSpan* /*contexts*/, int /*count*/)
{
    return {};
}

CandidateSpan OlvantoAudioProcessor::applyLock (CandidateSpan candidates, int /*stepInBar*/, int /*inputVoice*/)
{
    return candidates;
}

CandidateSpan OlvantoAudioProcessor::applyRepeat (CandidateSpan candidates, std::int64_t /*step*/,
                                                  const Model& /*model*/, int /*referenceNote*/)
{
    return candidates;
}

bool OlvantoAudioProcessor::acceptCandidate (const Model* /*model*/, bool /*fromKit*/, std::uint32_t /*token*/) const
{
    return true;
}
