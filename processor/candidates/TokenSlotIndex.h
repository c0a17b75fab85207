#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

/** Where each token of a list being built sits in that list: an open-addressed table in fixed storage, so
    that the mix of contexts finds a token's entry without sorting and without allocating.

    Each use starts with begin(), which forgets every token of the previous use at once (slots of older uses
    count as empty). One use holds at most maxTokens tokens (the mix needs 17 x 63), so the table stays about
    half full and the probe runs short. Audio thread.
*/
class TokenSlotIndex
{
public:
    static constexpr int capacity = 2048;
    static constexpr int maxTokens = 1100;

    TokenSlotIndex() noexcept { slots.fill ({}); }

    /** Starts a use with no token in the table. */
    void begin() noexcept
    {
        if (++use == 0)
        {
            slots.fill ({});
            use = 1;
        }
    }

    /** The position stored for token in this use; otherwise stores newPosition for it and answers -1. */
    int findOrAdd (juce::uint32 token, int newPosition) noexcept
    {
        static_assert (capacity == 1 << 11);
        auto slot = (token * 0x9e3779b1u) >> (32 - 11);
        for (;; slot = (slot + 1) & (capacity - 1))
        {
            auto& s = slots[slot];
            if (s.use != use)
            {
                s = { token, static_cast<std::uint16_t> (newPosition), use };
                return -1;
            }
            if (s.token == token)
                return s.position;
        }
    }

private:
    struct Slot
    {
        juce::uint32 token = 0;
        std::uint16_t position = 0;
        std::uint16_t use = 0;
    };

    std::array<Slot, capacity> slots;
    std::uint16_t use = 0;
};

static_assert (17 * 63 <= TokenSlotIndex::maxTokens && TokenSlotIndex::maxTokens < TokenSlotIndex::capacity);
