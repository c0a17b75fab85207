#include "web/native/ParameterDefaults.h"

namespace vorn::web
{
juce::var getParameterDefaults (const juce::AudioProcessor& processor)
{
    auto* object = new juce::DynamicObject();
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
            object->setProperty (ranged->getParameterID(), static_cast<double> (ranged->getDefaultValue()));
    return juce::var (object);
}
} // namespace vorn::web
