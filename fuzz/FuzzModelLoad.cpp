// Loads arbitrary bytes as a model file and, when they load, reads everything the engine can reach through
// the loaded model: every node and its distributions under every style choice, the position fallbacks and
// the style tables. The sanitizers catch any read outside the data; the checks below also stop a walk that
// leaves the trie body or visits more nodes than the body can hold (which a cycle or overlap would).
// Then the engine itself plays a few steps from the model, once for drums and once for a pitched voice, so
// that a file which loads but breaks the generator is found too.
#include "processor/models/ModelLoader.h"
#include "processor/shell/OlvantoAudioProcessor.h"
#include "processor/parameters/ParameterIds.h"
#include "processor/steps/BarSignature.h"
#include "tests/support/TestPlayHead.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <utility>

namespace
{
void require (bool condition)
{
    if (! condition)
        __builtin_trap();
}

class ModelWalk
{
public:
    explicit ModelWalk (const Model& m) : model (m)
    {
        const auto* data = static_cast<const char*> (model.data.getData());
        bodyStart = reinterpret_cast<const char*> (model.root);
        bodyEnd = data + model.data.getSize();
        if (! model.isRaw && juce::ByteOrder::littleEndianInt (data + 4) == 2)
            bodyEnd = bodyStart + juce::ByteOrder::littleEndianInt (data + 12);
    }

    void run()
    {
        visit (model.getRootNode(), 0);

        for (juce::int64 step = -16; step < 16; ++step)
            if (const auto* node = model.findPositionNode (step))
            {
                requireInBody (node);
                read (model.getDistribution (node, model.acidStyleIndex, model.fourStyleIndex));
            }

        for (const auto& style : model.styles)
            for (int k = 0; k < style.keyCount; ++k)
                read ({ style.entries + style.keys[k].getFirstEntry(), style.keys[k].getCount() });

        for (int code = 0; code < 64; code += 21)
            sink = sink + static_cast<float> (model.makeContextToken (code, code - 30));
    }

private:
    void requireInBody (const TrieNode* node)
    {
        const auto* at = reinterpret_cast<const char*> (node);
        require (at >= bodyStart && at + 8 <= bodyEnd);
        require (at + 8 * (1 + node->getEntryCount()) <= bodyEnd);
    }

    void read (CandidateSpan span)
    {
        require (span.count >= 0 && span.count <= TrieNode::maxEntries);
        for (int i = 0; i < span.count; ++i)
            sink = sink + span.entries[i].weight + static_cast<float> (span.entries[i].token & 1);
    }

    void visit (const TrieNode* node, int depth)
    {
        requireInBody (node);
        require (depth <= maxTrieDepth);
        ++nodes;
        require (nodes <= static_cast<size_t> (bodyEnd - bodyStart) / 8);

        read ({ node->getEntries(), node->getEntryCount() });
        read (model.getDistribution (node, model.acidStyleIndex, model.fourStyleIndex));
        // Every style on its own, and one index past the end (skipped by the lookup); a few styles suffice.
        const int styleCount = static_cast<int> (model.styles.size());
        for (int s = 0; s <= styleCount && s < 8; ++s)
            read (model.getDistribution (node, s, -1));

        for (const auto* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling())
            visit (child, depth + 1);
    }

    const Model& model;
    const char* bodyStart = nullptr;
    const char* bodyEnd = nullptr;
    size_t nodes = 0;
    volatile float sink = 0.0f;
};

/** One processor for the whole run (building one is far slower than a step), into which each loaded model
    is swapped as the message thread would do it; the steps run as the host's audio thread runs them. */
class EngineHarness
{
public:
    EngineHarness()
    {
        processor = std::make_unique<OlvantoAudioProcessor> (std::vector<ModelInfo> {});
        processor->setPlayHead (&playHead);
        processor->setRateAndBufferSizeDetails (sampleRate, samplesPerStep);
        processor->prepareToPlay (sampleRate, samplesPerStep);
    }

    ~EngineHarness() { processor.reset(); }

    /** Plays steps from the model as the given voices, input notes drawn from seed; then stops and checks
        that nothing is left sounding. */
    void play (std::unique_ptr<Model>& model, int inputVoice, int outputVoice, bool styles, std::uint64_t seed)
    {
        model->info.inputVoice = inputVoice;
        model->info.outputVoice = outputVoice;
        for (const auto* id : { ParameterIds::fourstyle, ParameterIds::acidstyle })
            processor->setParameterPlainValue (id, styles ? 1.0f : 0.0f);
        {
            const juce::ScopedLock lock (processor->modelLock);
            std::swap (processor->currentModel, model);
            ++processor->modelGeneration;
        }

        playHead.playing = true;
        *playHead.timeInSamples = 0;
        for (int step = 0; step < stepsPerVoice; ++step)
        {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            juce::MidiBuffer midi;
            const int note = 36 + static_cast<int> ((seed >> 33) % 48);
            if (((seed >> 20) & 3) != 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (1 + (seed >> 40) % 127)), 0);
            if (((seed >> 24) & 3) == 0)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), samplesPerStep / 2);
            runBlock (midi);
            *playHead.timeInSamples += samplesPerStep;
        }

        playHead.playing = false;
        juce::MidiBuffer midi;
        runBlock (midi);
        require (sounding.empty());

        const juce::ScopedLock lock (processor->modelLock);
        std::swap (processor->currentModel, model);
        ++processor->modelGeneration;
    }

private:
    void runBlock (juce::MidiBuffer& midi)
    {
        processor->processBlock (audio, midi);
        for (const auto metadata : midi)
        {
            const auto message = metadata.getMessage();
            require (metadata.samplePosition >= 0 && metadata.samplePosition < samplesPerStep);
            if (! message.isNoteOnOrOff())
                continue;
            require (message.getChannel() == 1 || message.getChannel() == 10);
            require (message.getNoteNumber() >= 0 && message.getNoteNumber() <= 127);
            const std::pair<int, int> key { message.getChannel(), message.getNoteNumber() };
            if (message.isNoteOn())
                sounding.insert (key);
            else
                sounding.erase (key);
        }
    }

    static constexpr double sampleRate = 48000.0;
    static constexpr int samplesPerStep = 6000; // one 16th at 120 BPM, so every block holds one step
    static constexpr int stepsPerVoice = 24;

    // First member: the message manager outlives the processor.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    olvanto::test::TestPlayHead playHead; ///< at 120 BPM, moved on step by step
    juce::AudioBuffer<float> audio { 0, samplesPerStep };
    std::set<std::pair<int, int>> sounding;
    std::unique_ptr<OlvantoAudioProcessor> processor;
};

std::uint64_t hashOf (const std::uint8_t* data, std::size_t size)
{
    // FNV-1a over the bytes, with the bar hash's constants.
    std::uint64_t hash = BarSignature::hashBasis;
    for (std::size_t i = 0; i < size; ++i)
        hash = BarSignature::mixIntoHash (hash, data[i]);
    return hash;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto model = loadModelFromData (ModelInfo {}, juce::MemoryBlock (data, size));
    if (model == nullptr)
        return 0;
    ModelWalk (*model).run();

    // The voices and the input follow from the bytes, so every input replays alike.
    static EngineHarness harness;
    const auto hash = hashOf (data, size);
    const int inputVoice = static_cast<int> (hash % 4);
    harness.play (model, inputVoice, drumsVoice, (hash >> 2) & 1, hash);
    harness.play (model, inputVoice, bassVoice + static_cast<int> ((hash >> 3) % 3), (hash >> 5) & 1, hash >> 7);
    return 0;
}
