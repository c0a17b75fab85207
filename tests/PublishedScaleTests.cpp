/*
 * Checks that a scale's root, its mask and its change counter are read and changed as one value,
 * first from a single thread, then with two threads at work. The threaded tests make a fixed
 * number of changes, join both threads and then compare the counter with the sum, so that a lost
 * or doubled change shows. The last test reads the same value through a processor's views of it.
 */
#include "processor/scales/PublishedScale.h"
#include "processor/scales/Scales.h"
#include "processor/shell/OlvantoAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
constexpr int cMajor = 2741;
constexpr int cMinor = 1453;
} // namespace

TEST (PublishedScale, StartsOnCChromaticAndCountsEveryPublishAndFlipAsOneChange)
{
    PublishedScale scale;
    auto now = scale.load();
    EXPECT_EQ (now.root, 0);
    EXPECT_EQ (now.mask, chromaticMask);
    EXPECT_EQ (now.counter, 0);

    struct Change
    {
        const char* what;
        bool flip;
        int root, bits; // publish (root, bits) or toggleMaskBits (bits)
        int expectedRoot, expectedMask;
    };
    // The rows run in order on one scale, so each expectation builds on the row before: the first
    // flip works on the mask just published and leaves root 7, the second restores that mask. The
    // 0 given as root in a flip row is not used.
    const Change changes[] = {
        { "publish", false, 7, rotateMask (cMajor, 7), 7, rotateMask (cMajor, 7) },
        { "the same scale again still counts", false, 7, rotateMask (cMajor, 7), 7, rotateMask (cMajor, 7) },
        { "a flip keeps the root", true, 0, 1 << 1, 7, rotateMask (cMajor, 7) ^ 1 << 1 },
        { "a second flip of the bit takes it back", true, 0, 1 << 1, 7, rotateMask (cMajor, 7) },
        { "the whole range of roots and masks", false, 11, chromaticMask, 11, chromaticMask },
    };
    int expectedCounter = 0;
    for (const auto& c : changes)
    {
        if (c.flip)
            scale.toggleMaskBits (c.bits);
        else
            scale.publish (c.root, c.bits);
        now = scale.load();
        EXPECT_EQ (now.root, c.expectedRoot) << c.what;
        EXPECT_EQ (now.mask, c.expectedMask) << c.what;
        EXPECT_EQ (now.counter, ++expectedCounter) << c.what;
    }
}

TEST (PublishedScale, ReadersAlwaysSeeARootWithItsOwnMaskWhileTwoThreadsChangeTheScale)
{
    // One writer publishes major scales, the other minor ones, each walking the twelve roots; a root read
    // with the mask of another change would pair a root with a scale that is on neither writer's list.
    PublishedScale scale;
    constexpr int changesPerWriter = 20000;
    std::atomic<bool> go { false };
    std::atomic<int> writersDone { 0 };

    auto writer = [&] (int family, int firstRoot)
    {
        // Both writers wait here until go is set, so that neither finishes its changes while the
        // other thread is still being created.
        while (! go.load())
            std::this_thread::yield();
        for (int i = 0; i < changesPerWriter; ++i)
        {
            const int root = (firstRoot + i) % 12;
            scale.publish (root, rotateMask (family, root));
        }
        ++writersDone;
    };

    int mismatches = 0, counterWentBack = 0, readings = 0;
    std::thread messageThread (writer, cMajor, 0);
    std::thread audioThread (writer, cMinor, 5);
    go.store (true);

    int lastCounter = 0;
    while (writersDone.load() < 2)
    {
        const auto now = scale.load();
        ++readings;
        // Counter 0 is the starting chromatic scale, which neither writer publishes, so it would
        // count as a mismatch.
        if (now.counter == 0)
            continue;
        if (now.mask != rotateMask (cMajor, now.root) && now.mask != rotateMask (cMinor, now.root))
            ++mismatches;
        // An equal counter is fine, since two readings can fall between the same two changes.
        if (now.counter < lastCounter)
            ++counterWentBack;
        lastCounter = now.counter;
    }
    messageThread.join();
    audioThread.join();

    EXPECT_GT (readings, 0);
    EXPECT_EQ (mismatches, 0);
    EXPECT_EQ (counterWentBack, 0);
    EXPECT_EQ (scale.load().counter, 2 * changesPerWriter) << "each change counts exactly once";
}

TEST (PublishedScale, FlipsFromOneThreadAndPublishesFromAnotherAreEachCountedOnce)
{
    PublishedScale scale;
    constexpr int changesPerThread = 20000;
    std::thread learner (
        [&]
        {
            for (int i = 0; i < changesPerThread; ++i)
                scale.toggleMaskBits (1 << 3);
        });
    std::thread listener (
        [&]
        {
            for (int i = 0; i < changesPerThread; ++i)
                scale.publish (0, cMajor);
        });
    learner.join();
    listener.join();

    const auto now = scale.load();
    EXPECT_EQ (now.counter, 2 * changesPerThread);
    EXPECT_EQ (now.root, 0);
    // Bit 3 is left out because its final state depends on how many flips land after the last
    // publish.
    EXPECT_EQ (now.mask & ~(1 << 3), cMajor & ~(1 << 3)) << "a flip changes its own bit only";
}

TEST (PublishedScale, TheProcessorsScaleViewsReadItsPublishedScale)
{
    OlvantoAudioProcessor processor;
    processor.publishedScale.publish (9, rotateMask (cMinor, 9));
    EXPECT_EQ (processor.currentScaleRoot.load(), 9);
    EXPECT_EQ (processor.currentScaleMask.load(), rotateMask (cMinor, 9));
    // Compared with the scale's own counter, not with 1, so that changes made during construction
    // do not matter.
    EXPECT_EQ (processor.scaleChangeCounter.load(), processor.publishedScale.load().counter);
}
