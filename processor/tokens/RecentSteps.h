#pragma once

#include <array>
#include <cstdint>

/** One slot of the ring of tokens recently chosen for a pitched output. */
struct RecentStep
{
    std::int64_t step = -1; ///< the step the slot was written for; -1 for none
    std::uint32_t token = 0;
    int note = -1; ///< the note the token stood for, -1 for none
};

/** The tokens chosen for a pitched output over the last two bars: a ring of 32 slots, slot = step mod 32,
    so a slot written for an older step is recognised by its step number. Read by the repeat shaping and
    the root detection, moved along by scale changes and transpositions. Audio thread only.
*/
class RecentSteps
{
public:
    /** Slots in the ring: two bars of 16th steps. */
    static constexpr int size = 32;

    /** Empties every slot ({-1, 0, -1}), as at a playback start. */
    void reset() noexcept { slots.fill ({}); }

    /** Records the token chosen at step (and the note it stood for, -1 for none) in the step's slot. */
    void record (std::int64_t step, std::uint32_t token, int note) noexcept
    {
        slots[slotOf (step)] = { step, token, note };
    }

    /** The slot recorded for exactly this step, or null when the ring holds another step there. */
    const RecentStep* find (std::int64_t step) const noexcept
    {
        const auto& slot = slots[slotOf (step)];
        return slot.step == step && step >= 0 ? &slot : nullptr;
    }

    /** The slot at index (0..31), whatever step it holds. */
    const RecentStep& slot (int index) const noexcept { return slots[(std::size_t) index]; }

    /** Every remembered note (>= 0) becomes move (note); for scale changes and transpositions. */
    template <typename Move>
    void moveNotes (const Move& move)
    {
        for (auto& slot : slots)
            if (slot.note >= 0)
                slot.note = move (slot.note);
    }

    const RecentStep* begin() const noexcept { return slots.data(); }
    const RecentStep* end() const noexcept { return slots.data() + size; }

private:
    static std::size_t slotOf (std::int64_t step) noexcept { return (std::size_t) (((step % size) + size) % size); }

    std::array<RecentStep, size> slots {}; // audio thread only
};
