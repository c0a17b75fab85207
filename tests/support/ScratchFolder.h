#pragma once

#include <juce_core/juce_core.h>

namespace olvanto::test
{
/** A fresh folder of its own under the temporary folder for the files of one test, deleted with everything in
    it at the end. */
struct ScratchFolder
{
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }
    juce::File file (const char* name) const { return folder.getChildFile (name); }

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("olvanto_test_" + juce::Uuid().toString());

    JUCE_DECLARE_NON_COPYABLE (ScratchFolder)
};
} // namespace olvanto::test
