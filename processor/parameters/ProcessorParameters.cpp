// The processor's side of its parameters: setting one by ID, and the listeners that carry changes of the
// scale and the model choice to the message thread.
#include "processor/shell/OlvantoAudioProcessor.h"

void OlvantoAudioProcessor::setParameterPlainValue (const juce::String& parameterId, float plainValue)
{
    auto* parameter = parameters.getParameter (parameterId);
    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (plainValue)));
}

void OlvantoAudioProcessor::createParameterListeners()
{
    parameterListeners.push_back (std::make_unique<vorn::ParameterListener> (
        *cachedParameters.scaleroot, [this] (float value) { scaleRootListenerCallback (value); }));
    parameterListeners.push_back (std::make_unique<vorn::ParameterListener> (
        *cachedParameters.scale, [this] (float value) { scaleListenerCallback (value); }));
    parameterListeners.push_back (std::make_unique<vorn::ParameterListener> (*cachedParameters.model, [this] (float)
                                                                             { modelListenerCallback(); }));
}
