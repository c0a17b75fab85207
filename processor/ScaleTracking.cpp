// Following, detecting and learning the scale.
#include "processor/OlvantoAudioProcessor.h"

// The scale tracking that these listeners drive comes with the scale tracker; until then a change of
// "scaleroot" or "scale" reaches the processor and does nothing.
void OlvantoAudioProcessor::scaleRootListenerCallback (float /*newValue*/)
{
}

void OlvantoAudioProcessor::scaleListenerCallback (float /*newValue*/)
{
}

bool OlvantoAudioProcessor::learnScaleFromNote (const juce::MidiMessage& /*message*/)
{
    // The body comes with scale tracking; until then no event is consumed.
    return false;
}

bool OlvantoAudioProcessor::detectScale (const double* /*weights*/, int /*currentRoot*/, int /*currentMask*/,
                                         int& /*newRoot*/, int& /*newMask*/) const
{
    // The body comes with scale tracking; until then no scale is ever detected.
    return false;
}

void OlvantoAudioProcessor::queueScaleChange (int /*oldRoot*/, int /*oldMask*/, int /*newRoot*/, int /*newMask*/)
{
    // The body comes with scale tracking.
}

void OlvantoAudioProcessor::notifyScaleChanged()
{
    // The body comes with scale tracking.
}

void OlvantoAudioProcessor::applyPendingScaleChange()
{
    // The body comes with scale tracking.
}

void OlvantoAudioProcessor::redetectRootFromOutput (std::int64_t /*step*/)
{
    // The body comes with scale tracking.
}

void OlvantoAudioProcessor::setScale (int /*root*/, int /*mask*/)
{
}

void OlvantoAudioProcessor::pushScaleToParameters()
{
}

double OlvantoAudioProcessor::scoreScale (const double* /*weights*/, int /*root*/, int /*mask*/) const
{
    return 0.0;
}

void OlvantoAudioProcessor::remapStoredStepsToScale (int /*oldMask*/, int /*newMask*/, int /*degreeShift*/)
{
}
