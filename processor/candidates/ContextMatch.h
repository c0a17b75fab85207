#pragma once

#include "processor/models/TrieNode.h"

/** A trie node reached by the context walk and the number of newest history tokens it matched (1..16). */
struct ContextMatch
{
    const TrieNode* node = nullptr;
    int depth = 0;
};
