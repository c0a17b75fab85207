#pragma once

#include "processor/models/ModelInfo.h"
#include "processor/tokens/StepTokens.h"
#include "processor/models/TrieNode.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

/** A key of a style table: a trie node, by its byte offset from the start of the body, and the slice of the
    style's entries that replaces that node's distribution. Read in place from the model data. */
struct StyleKey
{
    juce::uint32 nodeOffset;
    juce::uint32 packed; ///< firstEntry (bits 0-25) | count (bits 26-31)

    int getFirstEntry() const noexcept { return static_cast<int> (packed & 0x3ffffff); }
    int getCount() const noexcept { return static_cast<int> (packed >> 26); }
};

static_assert (sizeof (StyleKey) == 8, "style keys are read in place");

/** One style table of a version-2 model; the pointers point into the model's own data. */
struct ModelStyle
{
    juce::String name;
    const StyleKey* keys = nullptr; ///< keyCount keys, sorted by nodeOffset, strictly ascending
    int keyCount = 0;
    const TrieEntry* entries = nullptr;
};

/** The name in a 16-byte style name field: the bytes up to the first NUL, one ISO 8859-1 character each. */
juce::String readStyleName (const juce::uint8* nameField);

/** A loaded model: the context trie walked in place inside one memory block, and its style tables.

    Made complete by loadModel and never changed afterwards, so any thread may read it as long as it is
    kept alive (the audio thread reads the current model under the model lock). The trie body has been
    checked with isValidTrieBody, so every walk through TrieNode stays inside data.
*/
class Model
{
public:
    /** The start token that begins a model history (never a position). */
    static constexpr juce::uint32 startToken = vorn::tokens::startToken;
    /** Position token of step 0 of the bar; steps 1-15 follow it. */
    static constexpr juce::uint32 firstPositionToken = vorn::tokens::firstPositionToken;
    /** Style names the engine gives a meaning. */
    static constexpr const char* fourStyleName = "4/4";
    static constexpr const char* acidStyleName = "acid";

    Model() = default;

    ModelInfo info;                     ///< copy of the catalog entry; the engine reads the voice kinds here
    juce::MemoryBlock data;             ///< the whole file (versions 1 and 2) or the converted body (raw form)
    const juce::uint32* root = nullptr; ///< the root node inside data
    std::vector<ModelStyle> styles;     ///< the style tables in file order; empty unless version 2
    int fourStyleIndex = -1;            ///< index of the style "4/4", -1 when there is none
    int acidStyleIndex = -1;            ///< index of the style "acid", -1 when there is none
    bool isRaw = false;                 ///< loaded from the headerless raw form

    /** The root node. */
    const TrieNode* getRootNode() const noexcept { return reinterpret_cast<const TrieNode*> (root); }

    /** Checks the style section of a version-2 file and appends its tables to styles; false rejects the file.
        Called once, while loading. A section that is not 4-byte aligned inside data is parsed from an aligned
        copy kept by the model, so the tables are always read as aligned words. */
    bool parseStyles (const juce::uint8* section, size_t sectionLength, juce::uint32 bodyLength);

    /** The first style named exactly name (case-sensitive), -1 when none. Any thread. */
    int findStyleIndex (const juce::String& name) const;

    /** The distribution for a node of this model's trie: the first of the two styles (skipped when negative
        or out of range) whose table lists the node, otherwise the node's own entries. Any thread; no
        allocation. */
    CandidateSpan getDistribution (const TrieNode* node, int firstStyle, int secondStyle) const noexcept;

    /** The root child keyed by the position token of step, when it carries entries; null for raw models and
        otherwise. Any thread; no allocation. */
    const TrieNode* findPositionNode (juce::int64 step) const noexcept;

    /** What getRootNode()->findChild (token) answers, for context, start and position tokens from the index
        indexRootChildren made (other tokens, or before indexing, by the scan). Any thread; no allocation. */
    const TrieNode* findRootChild (juce::uint32 token) const noexcept;

    /** Indexes the root's children once root is set, before the model is shared. The root can have hundreds
        of children spread over the whole body; a scan of them at every step would wait on memory for each. */
    void indexRootChildren() noexcept;

    /** The history token of a step whose 6-bit input code is code. Any thread. */
    juce::uint32 makeContextToken (int code, juce::int64 step) const noexcept;

private:
    juce::MemoryBlock alignedStyleSection;

    /** Context tokens below this, the start token and the 16 position tokens have a slot in the index. */
    static constexpr juce::uint32 indexedContextTokens = 256;
    static int rootIndexSlot (juce::uint32 token) noexcept;
    /** Byte offsets of the root's children from the root, by slot; 0 for none (the root is nobody's child). */
    std::array<juce::uint32, indexedContextTokens + 17> rootChildOffsets {};
    bool rootChildrenIndexed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Model)
};
