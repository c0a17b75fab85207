#include "processor/shell/OlvantoAudioProcessor.h"

#include "processor/models/ModelCatalog.h"
#include "processor/models/ModelLoader.h"

void OlvantoAudioProcessor::selectModel (int index)
{
    if (index < 0 || index >= (int) modelList.size())
        return;

    // File reading and conversion happen before the lock, freeing after it: the audio thread, which
    // only try-locks, is kept out for no more than a pointer exchange.
    auto model = loadModel (modelList[(size_t) index]);
    if (model == nullptr)
        return;

    {
        const juce::ScopedLock lock (modelLock);
        currentModel.swap (model);
        ++modelGeneration;
    }
}

void OlvantoAudioProcessor::modelListenerCallback()
{
    const int index = intValue (cachedParameters.model);
    selectModel (index);

    // A restore that selected this model brought its settings with the state.
    if (pendingRestoredModelIndex.exchange (-1) == index)
        return;

    if (index >= 0 && index < (int) modelList.size())
        applyModelDefaults (modelList[(size_t) index]);
}

void OlvantoAudioProcessor::loadDrumKits (const juce::File& modelsFolder)
{
    drumKits.clear();
    drumKits.resize (drumKitTable.size());
    for (size_t k = 0; k < drumKitTable.size(); ++k)
        for (const auto& file : listFolderFiles (modelsFolder, drumKitTable[k].fileName))
            if (loadDrumKit (file, drumKits[k]))
                break;
}
