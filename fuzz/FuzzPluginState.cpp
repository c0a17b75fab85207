// Restores arbitrary bytes as a saved plug-in state into one processor with a small model catalog. Whatever the
// bytes, the processor must stay sound (every parameter finite and in range, a valid scale, no restore left
// pending), and its own state saved and restored again must come back byte for byte.
#include "processor/models/ModelCatalog.h"
#include "processor/shell/OlvantoAudioProcessor.h"
#include "tools/modelwriter/ModelWriter.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace
{
void require (bool condition)
{
    if (! condition)
        __builtin_trap();
}

class Harness
{
public:
    Harness()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("olvanto_fuzz_state_" + juce::Uuid().toString()))
    {
        folder.createDirectory();
        olvanto::modelwriter::Node root;
        root.path ({ Model::startToken }).add (0x101, 1.0f);
        const auto bytes = olvanto::modelwriter::writeVersion1 (root);
        // Names the old model indices and the case-insensitive file match can reach.
        for (const auto* name :
             { "drums_bass.bin", "Bass_Drums.BIN", "bass_drums.bin", "melody_drums.bin", "fx_melody_lakh.bin" })
            folder.getChildFile (name).replaceWithData (bytes.data(), bytes.size());
        processor = std::make_unique<OlvantoAudioProcessor> (scanModelFolder (folder));
    }

    ~Harness()
    {
        processor.reset();
        folder.deleteRecursively();
    }

    void checkSound() const
    {
        for (auto* parameter : processor->getParameters())
        {
            const float value = parameter->getValue();
            require (std::isfinite (value) && value >= 0.0f && value <= 1.0f);
        }
        const int root = processor->currentScaleRoot.load();
        require (root >= 0 && root <= 11);
        require ((processor->currentScaleMask.load() & ~0xFFF) == 0);
        require (processor->pendingRestoredModelIndex.load() == -1);
    }

    juce::MemoryBlock save() const
    {
        juce::MemoryBlock blob;
        processor->getStateInformation (blob);
        return blob;
    }

    // First member: the message manager outlives the processor.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const juce::File folder;
    std::unique_ptr<OlvantoAudioProcessor> processor;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static Harness harness;
    if (size > (std::size_t) INT_MAX)
        return 0;

    harness.processor->setStateInformation (data, (int) size);
    harness.checkSound();

    const auto saved = harness.save();
    harness.processor->setStateInformation (saved.getData(), (int) saved.getSize());
    harness.checkSound();
    const auto again = harness.save();
    if (again != saved)
    {
        // Both states, to show what did not come back.
        std::fprintf (stderr, "saved:    %s\nrestored: %s\n", static_cast<const char*> (saved.getData()) + 8,
                      static_cast<const char*> (again.getData()) + 8);
        require (false);
    }
    return 0;
}
