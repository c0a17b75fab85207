#include "processor/shell/OlvantoAudioProcessor.h"

#include "processor/shell/HostBuses.h"
#include "processor/models/ModelCatalog.h"
#include "platform/files/PluginSiblingFolder.h"
#include "processor/state/StateBlobLayout.h"

#include <algorithm>

namespace
{
constexpr int minimumInputBufferBytes = 4096;
}

OlvantoAudioProcessor::OlvantoAudioProcessor() : OlvantoAudioProcessor (scanModels()) {}

OlvantoAudioProcessor::OlvantoAudioProcessor (std::vector<ModelInfo> catalog)
    : juce::AudioProcessor (makeBusesProperties (juce::PluginHostType::getHostPath())), modelList (std::move (catalog)),
      parameters (*this, nullptr, juce::Identifier (StateBlobLayout::rootElement), createParameterLayout())
{
    cachedParameters = CachedParameters::lookUp (parameters);

    // The groove seed: first draw the high 32 bits, then the low 32 bits.
    juce::Random seedSource;
    seedSource.setSeedRandomly();
    grooveSeed.exchange (seedSource.nextInt64());
    engine.deriveRandomStreams();

    createParameterListeners();

    // Before any block can run: the audio thread reads the map without a lock.
    setupMidiCcMap();

    loadDrumKits (vorn::getPluginSiblingFolder ("_Models"));

    inputBuffer.ensureSize (minimumInputBufferBytes);

    // The framework creates the weak-reference master's shared object lazily, on the first reference, and
    // without a lock: two restores on two host threads would race to create it. Made here, before any other
    // thread can reach the processor, every later reference only reads it.
    masterReference.getSharedPointer (this);

    const int modelIndex = intValue (cachedParameters.model);
    selectModel (modelIndex);
    if (! modelList.empty())
        applyModelDefaults (modelList[(size_t) juce::jlimit (0, (int) modelList.size() - 1, modelIndex)]);
}

std::vector<ModelInfo> OlvantoAudioProcessor::scanModels()
{
    return scanModelFolder (vorn::getPluginSiblingFolder ("_Models"));
}

juce::AudioProcessor::BusesProperties OlvantoAudioProcessor::makeBusesProperties (const juce::String& hostPath)
{
    BusesProperties properties;
    if (hostWantsMidiBuses (hostPath))
    {
        properties.addBus (true, "MIDI Input", juce::AudioChannelSet(), false);
        properties.addBus (false, "MIDI Output", juce::AudioChannelSet(), false);
    }
    return properties;
}

OlvantoAudioProcessor::~OlvantoAudioProcessor()
{
    cancelPendingUpdate();
}

//==============================================================================
const juce::String OlvantoAudioProcessor::getName() const
{
    return "Vorn Olvanto";
}

void OlvantoAudioProcessor::prepareToPlay (double /*sampleRate*/, int maximumExpectedSamplesPerBlock)
{
    // The block code reads getSampleRate() itself, so the rate is not stored here.
    inputBuffer.ensureSize (static_cast<size_t> (juce::jmax (minimumInputBufferBytes, maximumExpectedSamplesPerBlock)));
    wasPlaying = false;
    // A host may prepare again while notes sound. Emptied without more, the queue would lose their note-offs
    // and leave them hanging in the host's instrument: they are kept aside for the next block to send.
    engine.forEachQueuedNoteOff ([this] (int channel, int note)
                                 { noteOffsOwed.set ((size_t) ((channel - 1) * 128 + note)); });
    engine.clearQueue();
}

void OlvantoAudioProcessor::releaseResources()
{
    currentStep = -1;
    wasPlaying = false;
    if (transportPlaying.exchange (false))
        transportBroadcaster.sendChangeMessage();
}

double OlvantoAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool OlvantoAudioProcessor::acceptsMidi() const
{
    return true;
}

bool OlvantoAudioProcessor::producesMidi() const
{
    return true;
}

bool OlvantoAudioProcessor::isMidiEffect() const
{
    return false;
}

int OlvantoAudioProcessor::getNumPrograms()
{
    return 1;
}

int OlvantoAudioProcessor::getCurrentProgram()
{
    return 0;
}

void OlvantoAudioProcessor::setCurrentProgram (int /*index*/) {}

const juce::String OlvantoAudioProcessor::getProgramName (int /*index*/)
{
    return {};
}

void OlvantoAudioProcessor::changeProgramName (int /*index*/, const juce::String& /*newName*/) {}

bool OlvantoAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainInputChannelSet().size() == 0;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OlvantoAudioProcessor();
}
