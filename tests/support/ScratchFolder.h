#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>
#include <system_error>

namespace olvanto::test
{
/** A fresh folder of its own under the temporary folder for the files of one test, deleted with everything in
    it at the end: by the standard library, since the framework's folder listing copies a file name that is not
    UTF-8 past the end of a string, and tests put such names there. */
struct ScratchFolder
{
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all (folder.getFullPathName().toStdString(), ignored);
    }
    juce::File file (const char* name) const { return folder.getChildFile (name); }

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("olvanto_test_" + juce::Uuid().toString());

    JUCE_DECLARE_NON_COPYABLE (ScratchFolder)
};
} // namespace olvanto::test
