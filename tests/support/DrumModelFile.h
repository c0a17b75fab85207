#pragma once

#include "processor/tokens/StepTokens.h"
#include "tools/modelwriter/ModelWriter.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace olvanto::test
{
/** Writes drums_drums.bin into the folder (made here): a drums-to-drums model offering four equally likely
    single hits (bd, sd, ch, oh) at every step of the bar. Drum-model tokens carry a hit code in bits 8-11
    and the lanes below it. Fails the test when the file cannot be written. */
inline void writeSingleHitDrumModel (const juce::File& folder)
{
    ASSERT_TRUE (folder.createDirectory());
    modelwriter::Node root;
    for (int step = 0; step < 16; ++step)
    {
        auto& node = root.path ({ vorn::tokens::positionToken (step) });
        for (const std::uint32_t lanes : { 0x01u, 0x02u, 0x04u, 0x08u })
            node.add (0x100 | lanes, 0.25f);
    }
    ASSERT_TRUE (modelwriter::writeFile (folder.getChildFile ("drums_drums.bin").getFullPathName().toStdString(),
                                         modelwriter::writeVersion1 (root)));
}
} // namespace olvanto::test
