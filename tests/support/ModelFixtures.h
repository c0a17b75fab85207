#pragma once

#include "processor/models/Model.h"
#include "tools/modelwriter/ModelWriter.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace olvanto::test
{
/** A fresh empty folder under the temporary folder, deleted with everything in it at the end of the test. */
class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();

    /** Writes bytes into a file of that name (subfolders are created) and returns it. */
    juce::File write (const juce::String& name, const modelwriter::Bytes& bytes) const;

    const juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (TemporaryFolder)
};

/** The bytes as a memory block. */
juce::MemoryBlock toBlock (const modelwriter::Bytes& bytes);

/** loadModelFromData of a copy of the bytes, with an empty catalog entry. */
std::unique_ptr<Model> loadBytes (const modelwriter::Bytes& bytes);

/** A version-1 model file whose only context is the start token, answered by continuation. */
modelwriter::Bytes startOnlyModelFile (std::uint32_t continuation = 0x100);

/** A loaded model with the given voices whose only context is the start token, answered by continuation. */
std::unique_ptr<Model> startOnlyModel (int inputVoice, int outputVoice, std::uint32_t continuation = 0x100);

/** The trie body of a loaded model, from its root to the end of the body, as bytes. For version 2 the body
    length comes from the header. */
modelwriter::Bytes bodyOf (const Model& model);
} // namespace olvanto::test
