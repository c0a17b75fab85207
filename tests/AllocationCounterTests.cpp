// The allocation counter must see what it is meant to catch, or the no-allocation tests prove nothing.
#include "support/AllocationCounter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

TEST (AllocationCounter, CountsNewAndFrameworkContainerGrowthOnThisThreadOnly)
{
    if (! olvanto::test::allocationsAreCounted())
        GTEST_SKIP() << "this build's runtime keeps the global allocation functions";

    std::atomic<bool> go { false }, done { false };
    std::thread other (
        [&]
        {
            while (! go)
                std::this_thread::yield();
            auto p = std::make_unique<double[]> (100);
            done = true;
        });

    {
        olvanto::test::ScopedAllocationCount outer;
        {
            olvanto::test::ScopedAllocationCount inner;
            auto p = std::make_unique<int> (1);
            EXPECT_EQ (inner.count(), 1);
        }
        EXPECT_EQ (outer.count(), 1);

        go = true;
        while (! done)
            std::this_thread::yield();
        EXPECT_EQ (outer.count(), 1); // the other thread's allocation is not ours
    }
    other.join();

    if (olvanto::test::allocationCountIncludesMalloc())
    {
        olvanto::test::ScopedAllocationCount growth;
        juce::MidiBuffer buffer; // grows through malloc, not operator new
        buffer.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        EXPECT_GE (growth.count(), 1);
    }
}
