// The scale on the message thread: the listeners, setScale, and the write-back to the parameters.
#include "processor/shell/OlvantoAudioProcessor.h"

#include "processor/parameters/ParameterText.h"
#include "processor/scales/Scales.h"

namespace
{
int pitchClassOf (int note)
{
    return ((note % 12) + 12) % 12;
}

int bitOf (int pitchClass)
{
    return 1 << pitchClass;
}

void setChoiceIndex (juce::RangedAudioParameter* parameter, int index)
{
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) index));
}
} // namespace

//==============================================================================
// Changes from the message thread.

void OlvantoAudioProcessor::setScale (int root, int mask)
{
    root = pitchClassOf (root);
    mask = (mask & chromaticMask) | bitOf (root);

    const auto old = publishedScale.load();
    if (root == old.root && mask == old.mask)
        return;

    engine.queueScaleChange (old.root, old.mask, root, mask);
    publishedScale.publish (root, mask);
    engine.notifyScaleChanged();
}

void OlvantoAudioProcessor::scaleRootListenerCallback (float newValue)
{
    // The processor's own write-back already holds this scale.
    if (pushingScaleToParameters)
        return;

    const int root = juce::jlimit (0, 11, juce::roundToInt (newValue));
    const auto old = publishedScale.load();
    if (root == old.root)
        return;

    // The same scale on the new root.
    const int mask = rotateMask (old.mask, root - old.root);
    engine.queueScaleChange (old.root, old.mask, root, mask);
    publishedScale.publish (root, mask);
}

void OlvantoAudioProcessor::scaleListenerCallback (float newValue)
{
    if (pushingScaleToParameters)
        return;

    const int index = juce::jlimit (0, customScaleIndex, juce::roundToInt (newValue));
    if (index == customScaleIndex)
        return;

    const auto old = publishedScale.load();
    const int mask = rotateMask (scaleTable[(std::size_t) index].mask, old.root);
    if (mask == old.mask)
        return;

    engine.queueScaleChange (old.root, old.mask, old.root, mask);
    publishedScale.publish (old.root, mask);
}

//==============================================================================
// The write-back to the parameters.

void OlvantoAudioProcessor::handleAsyncUpdate()
{
    if (scaleChangedFlag.exchange (false))
        pushScaleToParameters();

    if (learnFinished.exchange (false) && intValue (cachedParameters.scalemode) == ScaleMode::learn)
        setChoiceIndex (cachedParameters.scalemode, ScaleMode::select);
}

void OlvantoAudioProcessor::pushScaleToParameters()
{
    const auto scale = publishedScale.load();
    const int root = scale.root;
    const int mask = scale.mask;

    // The listeners must not take these writes for a user's change: between two of them the audio thread may
    // already have moved the scale on, and a listener would then carry the scale back to what is written here.
    const juce::ScopedValueSetter<bool> writingBack (pushingScaleToParameters, true);

    if (intValue (cachedParameters.scaleroot) != root)
        setChoiceIndex (cachedParameters.scaleroot, root);

    const int choice = juce::jlimit (0, customScaleIndex, intValue (cachedParameters.scale));
    const int found = findScaleIndex (root, mask);
    // A choice that already names the mask stays, so "Romanian Minor" is not renamed to "Dorian #4".
    const bool choiceDescribesScale = choice == customScaleIndex
                                          ? found < 0
                                          : rotateMask (scaleTable[(std::size_t) choice].mask, root) == mask;
    if (! choiceDescribesScale)
        setChoiceIndex (cachedParameters.scale, found < 0 ? customScaleIndex : found);
}
