#pragma once

#include <atomic>
#include <cstdint>

/** The current scale as every thread sees it: root, absolute pitch-class mask and change counter in one
    lock-free 64-bit word.

    The message thread (parameter listeners, setScale, state restore) and the audio thread (detection at the
    bar line, learning) both change the scale, and the editor's timer, the engine and the saved state read it.
    Kept in one word, a reader always gets a root and a mask that belong to the same change, and the counter
    of that change: it rises by exactly one per change, whichever thread made it. Every operation is one
    atomic load or a compare-and-swap loop: any thread, never blocks, never allocates.
*/
class PublishedScale
{
public:
    /** One consistent reading: root 0..11, mask 0..4095 (4095 = chromatic), the number of changes so far. */
    struct Snapshot
    {
        int root = 0;
        int mask = 4095;
        int counter = 0;
    };

    /** The root, the mask and the counter of the latest change, read together. Any thread. */
    Snapshot load() const noexcept { return unpack (word.load()); }

    /** Makes root and mask the current scale and counts one change, as one step. Any thread. */
    void publish (int root, int mask) noexcept
    {
        auto current = word.load();
        while (! word.compare_exchange_weak (current, pack (root, mask, nextCounter (current))))
        {
        }
    }

    /** Flips the given bits of the mask, keeping the root, and counts one change, as one step: a change another
        thread made meanwhile is kept, not overwritten with an older mask. Any thread. */
    void toggleMaskBits (int bits) noexcept
    {
        auto current = word.load();
        for (;;)
        {
            const auto now = unpack (current);
            if (word.compare_exchange_weak (current, pack (now.root, now.mask ^ bits, nextCounter (current))))
                return;
        }
    }

    /** A read-only view of one part of the scale, which reads like the atomic it stands for:
        `currentScaleRoot.load()`. Each load is a whole snapshot; two loads may belong to two changes, so a
        reader that needs root and mask together takes one load() of the PublishedScale instead. */
    template <int Snapshot::*part>
    class View
    {
    public:
        explicit View (const PublishedScale& scaleToRead) noexcept : scale (scaleToRead) {}

        /** This part of the latest change. Any thread. */
        int load() const noexcept { return scale.load().*part; }

    private:
        const PublishedScale& scale;
    };

    using RootView = View<&Snapshot::root>;
    using MaskView = View<&Snapshot::mask>;
    using CounterView = View<&Snapshot::counter>;

private:
    // Bits 0-31 the counter (wrapping as a 32-bit int does), 32-47 the mask, 48-63 the root.
    static std::uint64_t pack (int root, int mask, std::uint32_t counter) noexcept
    {
        return (std::uint64_t) counter | (std::uint64_t) (mask & 0xffff) << 32 | (std::uint64_t) (root & 0xffff) << 48;
    }

    static std::uint32_t nextCounter (std::uint64_t packed) noexcept { return (std::uint32_t) packed + 1u; }

    static Snapshot unpack (std::uint64_t packed) noexcept
    {
        return { (int) ((packed >> 48) & 0xffff), (int) ((packed >> 32) & 0xffff),
                 (int) (std::int32_t) (std::uint32_t) packed };
    }

    std::atomic<std::uint64_t> word { pack (0, 4095, 0) }; // C, chromatic, no change yet

    static_assert (std::atomic<std::uint64_t>::is_always_lock_free, "the audio thread must never wait for the scale");
};
