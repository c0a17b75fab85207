/*
 * Drives a BarSignature by hand through closed steps and bar lines and checks what it remembers of
 * the current bar, the bar before and the running hash. A step is closed first and then asked for
 * its entry or for a kit phrase restart, which compares it with the same step one bar back.
 * turnBarOver() moves the current entries to the previous bar.
 */
#include "processor/steps/BarSignature.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
std::uint64_t afterOneStep (int hashCode)
{
    // The code goes in plus one, so a silent step with code 0 still mixes in a 1.
    return BarSignature::mixIntoHash (BarSignature::hashBasis, (std::uint64_t) (hashCode + 1));
}
} // namespace

TEST (BarSignature, AClosedStepGivesItsEntryAndItsHashCode)
{
    // Drum codes gain 0x100, so 0x5 becomes 0x105. A melodic first note is stored plus 2, leaving
    // 0 for silence and 1 for steps without an onset: 74 gives entry 76 and hash code 74 % 12 + 2
    // = 4.
    const struct
    {
        const char* what;
        bool drumInput;
        int code, firstNote;
        int entry, hashCode;
    } cases[] = {
        { "drum hits", true, 0x5, -1, 0x105, 0x105 },
        { "drum silence", true, 0, -1, 0, 0 },
        { "a first note: the signature keeps it, the hash its pitch class", false, 0x9, 74, 76, 74 % 12 + 2 },
        { "the lowest note", false, 0x9, 0, 2, 2 },
        { "notes only held or released", false, 0x3, -1, 1, 1 },
        { "melodic silence", false, 0, -1, 0, 0 },
    };
    for (const auto& c : cases)
    {
        BarSignature signature;
        signature.closeStep (5, c.drumInput, c.code, c.firstNote);
        EXPECT_EQ (signature.current (5), c.entry) << c.what;
        EXPECT_EQ (signature.current (4), 0) << c.what;
        EXPECT_TRUE (signature.started()) << c.what;
        EXPECT_EQ (signature.lastBarCode(), c.hashCode) << c.what;
        EXPECT_EQ (signature.hash(), afterOneStep (c.hashCode)) << c.what;
    }
}

TEST (BarSignature, TheBarLineMakesTheBarTheOneBeforeAndRestartsTheHash)
{
    for (const bool barBoundary : { true, false })
    {
        BarSignature signature;
        // A bar line before any closed step leaves no bar to compare with.
        signature.turnBarOver (barBoundary);
        EXPECT_FALSE (signature.previousValid()) << "no step had closed";

        signature.closeStep (15, true, 0x2, -1);
        signature.turnBarOver (barBoundary);
        EXPECT_TRUE (signature.previousValid());
        EXPECT_EQ (signature.previous (15), 0x102);
        EXPECT_EQ (signature.current (15), 0);
        EXPECT_EQ (signature.lastBarCode(), 0x102) << "kept for the next bar";
        // Without bar boundaries the new bar follows on from the last code: basis and code change places.
        EXPECT_EQ (signature.hash(), barBoundary ? BarSignature::hashBasis
                                                 : BarSignature::mixIntoHash (0x102 + 1, BarSignature::hashBasis))
            << barBoundary;
    }
}

TEST (BarSignature, TheKitPhraseRestartsOnceABarWhereTheInputFirstDeparts)
{
    BarSignature signature;
    signature.closeStep (0, true, 0x1, -1);
    signature.closeStep (1, true, 0x1, -1);
    EXPECT_FALSE (signature.restartsKitPhraseAt (1)) << "no bar before";
    signature.turnBarOver (true);

    signature.closeStep (0, true, 0x1, -1);
    EXPECT_FALSE (signature.restartsKitPhraseAt (0)) << "as in the bar before";
    // 0x2 against the 0x1 of the bar before is the first difference.
    signature.closeStep (1, true, 0x2, -1);
    EXPECT_TRUE (signature.restartsKitPhraseAt (1));
    EXPECT_TRUE (signature.kitRestartedThisBar());
    // Step 2 was empty a bar ago, so this differs as well, but the bar has used its one restart.
    signature.closeStep (2, true, 0x4, -1);
    EXPECT_FALSE (signature.restartsKitPhraseAt (2)) << "once a bar";

    signature.turnBarOver (true);
    EXPECT_FALSE (signature.kitRestartedThisBar());
    signature.closeStep (0, true, 0x8, -1);
    EXPECT_TRUE (signature.restartsKitPhraseAt (0)) << "the next bar may restart again";
}

TEST (BarSignature, ResetForgetsEveryBar)
{
    BarSignature signature;
    signature.closeStep (3, true, 0x1, -1);
    signature.turnBarOver (false);
    // Melodic input against a drum entry at the same step counts as a departure, which sets the
    // restart flag that reset() has to clear.
    signature.closeStep (3, false, 0x1, 60);
    ASSERT_TRUE (signature.restartsKitPhraseAt (3));

    signature.reset();

    for (int s = 0; s < BarSignature::stepsPerBar; ++s)
    {
        EXPECT_EQ (signature.current (s), 0) << s;
        EXPECT_EQ (signature.previous (s), 0) << s;
    }
    EXPECT_FALSE (signature.started());
    EXPECT_FALSE (signature.previousValid());
    EXPECT_FALSE (signature.kitRestartedThisBar());
    EXPECT_EQ (signature.hash(), BarSignature::hashBasis);
    EXPECT_EQ (signature.lastBarCode(), 0);
}
