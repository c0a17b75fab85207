#pragma once

#include <cstdint>
#include <vector>

struct DrumKit;
struct TrieNode;

/** The contexts the tries are walked with: the model history (one token per step of the input) and the kit
    history (one token per step of the kit's own output, restarted at bars or phrases), with the kit they
    belong to and the flags that say when each begins again.

    A history holds at most 64 tokens and is reserved to that at construction, so no push ever allocates.
    Audio thread only, apart from the processor's constructor.
*/
class TokenHistories
{
public:
    /** Tokens a history keeps at most; a push onto a full one first drops the oldest half. */
    static constexpr std::size_t capacity = 64;

    /** Both histories empty and reserved; no kit selected; the start token pending. */
    TokenHistories();

    /** Back to the start of a performance: both histories empty, no kit lanes pending, the start token
        pending, the model history belonging to no model generation. The kit selection and the requested
        restarts stay: they follow the parameter and the groove, not the transport. */
    void reset() noexcept;

    //==============================================================================
    /** The model history, oldest first. */
    const std::vector<std::uint32_t>& modelHistory() const noexcept { return model; }

    /** The kit history, oldest first. */
    const std::vector<std::uint32_t>& kitHistory() const noexcept { return kit; }

    /** The model generation the model history belongs to; -1 before the first step with a model. */
    int modelGeneration() const noexcept { return historyModelGeneration; }

    /** Whether no step with a model has been closed yet since the performance started. */
    bool isStartTokenPending() const noexcept { return startTokenPending; }

    /** A swapped model (a generation other than the history's) starts its history afresh; only the very
        first step of a performance begins with the start token, and never for a raw model, which was not
        trained with one. */
    void followModelGeneration (int generation, bool rawModel);

    /** Closes a step played with a model: appends its context token to the model history and the kit lanes
        generated at it to the kit history; the performance has begun. */
    void closeStep (std::uint32_t modelToken, int stepInBar);

    /** The kit lanes generated (or replayed) at the current step, pushed to the kit history when it closes. */
    std::uint32_t pendingKitToken() const noexcept { return pendingKitLanes; }
    void setPendingKitToken (std::uint32_t lanes) noexcept { pendingKitLanes = lanes; }
    void clearPendingKitToken() noexcept { pendingKitLanes = 0; }

    /** Starts the kit phrase where the input departs from the bar before: the start token, then the newest
        `newest` tokens of the kit history. */
    void restartKitPhrase (int newest);

    /** Begins the kit history again with the start token when it is empty, or at a bar start with bar
        boundaries on or a restart requested. */
    void restartKitHistoryIfDue (bool barStart, bool barBoundary);

    /** Asks for the kit history to begin again at the next bar start (a new groove). */
    void requestKitRestart() noexcept { kitRestartPending = true; }
    bool isKitRestartPending() const noexcept { return kitRestartPending; }

    /** A new groove asked for while playing waits for the next bar line: set here, taken by the step that
        starts the bar (or by the stop). */
    void requestNewGrooveAtNextBar() noexcept { newGrooveAtNextBar = true; }
    bool isNewGrooveAtNextBarPending() const noexcept { return newGrooveAtNextBar; }
    /** Answers whether a new groove was waiting, and clears the request. */
    bool takeNewGrooveAtNextBar() noexcept;

    //==============================================================================
    /** The "drumkit" choice seen last; -1 before the first step. */
    int selectedKitIndex() const noexcept { return kitIndex; }

    /** The kit selected with its choice (null for none) and the trie to walk, null when no kit file was
        loaded for it. */
    const DrumKit* selectedKit() const noexcept { return selected; }
    const TrieNode* kitTrie() const noexcept { return trie; }

    /** Whether the selected kit stores hits without velocity levels. */
    bool kitFoldsVelocity() const noexcept { return foldsVelocity; }

    /** Makes kit (null for none) the selected kit for choice index; its history begins again. */
    void selectKit (int index, const DrumKit* kitOfChoice);

    /** The kit history token of a step's drum lanes (two bits per lane), folded to plain hits when the
        selected kit keeps no velocity levels. */
    std::uint32_t makeKitHistoryToken (int lanes, int stepInBar) const noexcept;

    //==============================================================================
    /** Appends a token; a history already holding 64 tokens first drops its 32 oldest, so a history
        reserved to 64 never reallocates. */
    static void pushHistoryToken (std::vector<std::uint32_t>& history, std::uint32_t token);

    /** Replaces the model or the kit history with tokens (oldest first, at most 64): for replaying a recorded
        context. Audio thread, or while no block runs. */
    void replaceModelHistory (const std::vector<std::uint32_t>& tokens);
    void replaceKitHistory (const std::vector<std::uint32_t>& tokens);

private:
    std::vector<std::uint32_t> model;  // audio thread only
    std::vector<std::uint32_t> kit;    // audio thread only
    int historyModelGeneration = -1;   // audio thread only: the model generation of `model`
    bool startTokenPending = true;     // audio thread only: no step with a model closed yet
    std::uint32_t pendingKitLanes = 0; // audio thread only: lanes of the current step, pushed when it closes
    bool kitRestartPending = false;    // audio thread only: restart `kit` at the next bar start
    bool newGrooveAtNextBar = false;   // audio thread only: a new groove waits for the bar line
    int kitIndex = -1;                 // audio thread only: "drumkit" choice seen last
    const DrumKit* selected = nullptr; // audio thread only: the kit of that choice; the processor owns it
    const TrieNode* trie = nullptr;    // audio thread only: trie of the selected kit; null when not loaded
    bool foldsVelocity = false;        // audio thread only: the selected kit keeps no velocity levels
};
