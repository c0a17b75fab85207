/*
 * Keeps the two token contexts in step with playback. When a step closes, its model token and the
 * kit lanes set for it go onto the two histories through one bounded push; model swaps, kit
 * choices and bar starts empty or restart them. The due check for the kit also looks at whether
 * its history is empty, so emptying it is enough to get a start token there.
 */
#include "processor/tokens/TokenHistories.h"

#include "processor/models/DrumKit.h"
#include "processor/tokens/StepTokens.h"

#include <algorithm>

namespace
{
// The first token of a history that begins with the performance (model) or with a bar or phrase (kit).
constexpr std::uint32_t startToken = vorn::tokens::startToken;

// How many of the oldest tokens a push onto a full history drops.
constexpr std::size_t historyTrim = TokenHistories::capacity / 2;
} // namespace

TokenHistories::TokenHistories()
{
    model.reserve (capacity);
    kit.reserve (capacity);
}

void TokenHistories::reset() noexcept
{
    startTokenPending = true;
    model.clear();
    kit.clear();
    pendingKitLanes = 0;
    // Matches no generation of 0 or more, so the next followModelGeneration() starts over and can
    // add the start token.
    historyModelGeneration = -1;
}

void TokenHistories::followModelGeneration (int generation, bool rawModel)
{
    if (generation == historyModelGeneration)
        return;
    model.clear();
    historyModelGeneration = generation;
    if (startTokenPending && ! rawModel)
        pushHistoryToken (model, startToken);
}

void TokenHistories::closeStep (std::uint32_t modelToken, int stepInBar)
{
    pushHistoryToken (model, modelToken);
    pushHistoryToken (kit, makeKitHistoryToken ((int) pendingKitLanes, stepInBar));
    startTokenPending = false;
}

void TokenHistories::restartKitPhrase (int newest)
{
    // At most 16 tokens stay behind the start token: the vector's reserve takes them without allocating.
    const auto keep = std::min ((std::size_t) newest, kit.size());
    // Erasing before inserting keeps the start token at the front: ten tokens with newest 3 become
    // the start token and the last three.
    kit.erase (kit.begin(), kit.end() - (std::ptrdiff_t) keep);
    kit.insert (kit.begin(), startToken);
}

void TokenHistories::restartKitHistoryIfDue (bool barStart, bool barBoundary)
{
    if (kit.empty() || (barStart && (barBoundary || kitRestartPending)))
    {
        kit.clear();
        kit.push_back (startToken);
        // An empty history in mid-bar uses up the request too, since it has just begun again.
        kitRestartPending = false;
    }
}

bool TokenHistories::takeNewGrooveAtNextBar() noexcept
{
    const bool pending = newGrooveAtNextBar;
    newGrooveAtNextBar = false;
    return pending;
}

void TokenHistories::selectKit (int index, const DrumKit* kitOfChoice)
{
    kitIndex = index;
    selected = kitOfChoice;
    trie = kitOfChoice != nullptr ? reinterpret_cast<const TrieNode*> (kitOfChoice->payload) : nullptr;
    foldsVelocity = kitOfChoice != nullptr && kitOfChoice->foldsVelocity;
    // The tokens held so far may have been made with another velocity folding.
    kit.clear();
}

std::uint32_t TokenHistories::makeKitHistoryToken (int lanes, int stepInBar) const noexcept
{
    return vorn::tokens::kitHistoryToken (lanes, stepInBar, foldsVelocity);
}

void TokenHistories::pushHistoryToken (std::vector<std::uint32_t>& history, std::uint32_t token)
{
    // With 64 tokens held, 32 go and the new one makes 33.
    if (history.size() >= capacity)
        history.erase (history.begin(), history.begin() + (std::ptrdiff_t) historyTrim);
    history.push_back (token);
}

void TokenHistories::replaceModelHistory (const std::vector<std::uint32_t>& tokens)
{
    model.assign (tokens.begin(), tokens.end());
}

void TokenHistories::replaceKitHistory (const std::vector<std::uint32_t>& tokens)
{
    kit.assign (tokens.begin(), tokens.end());
}
