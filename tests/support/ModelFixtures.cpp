#include "tests/support/ModelFixtures.h"

#include "processor/models/ModelLoader.h"

#include <filesystem>
#include <system_error>

namespace olvanto::test
{
TemporaryFolder::TemporaryFolder()
    // A unique name: tests run as parallel processes, so "the first free name" would be shared.
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("olvanto_test_" + juce::Uuid().toString()))
{
    folder.createDirectory();
}

TemporaryFolder::~TemporaryFolder()
{
    // Not the framework's deleteRecursively: its folder listing copies a file name that is not UTF-8 past the end
    // of a string, and tests put such names here.
    std::error_code ignored;
    std::filesystem::remove_all (folder.getFullPathName().toStdString(), ignored);
}

juce::File TemporaryFolder::write (const juce::String& name, const modelwriter::Bytes& bytes) const
{
    auto file = folder.getChildFile (name);
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.data(), bytes.size());
    return file;
}

juce::MemoryBlock toBlock (const modelwriter::Bytes& bytes)
{
    return juce::MemoryBlock (bytes.data(), bytes.size());
}

std::unique_ptr<Model> loadBytes (const modelwriter::Bytes& bytes)
{
    return loadModelFromData (ModelInfo {}, toBlock (bytes));
}

modelwriter::Bytes bodyOf (const Model& model)
{
    const auto* start = reinterpret_cast<const std::uint8_t*> (model.root);
    const auto* dataStart = static_cast<const std::uint8_t*> (model.data.getData());
    auto length = model.data.getSize() - static_cast<size_t> (start - dataStart);
    if (! model.isRaw && juce::ByteOrder::littleEndianInt (dataStart + 4) == 2)
        length = juce::ByteOrder::littleEndianInt (dataStart + 12);
    return modelwriter::Bytes (start, start + length);
}
modelwriter::Bytes startOnlyModelFile (std::uint32_t continuation)
{
    modelwriter::Node root;
    root.path ({ Model::startToken }).add (continuation, 1.0f);
    return modelwriter::writeVersion1 (root);
}

std::unique_ptr<Model> startOnlyModel (int inputVoice, int outputVoice, std::uint32_t continuation)
{
    auto model = loadBytes (startOnlyModelFile (continuation));
    model->info.inputVoice = inputVoice;
    model->info.outputVoice = outputVoice;
    return model;
}
} // namespace olvanto::test
