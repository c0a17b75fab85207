#include "web/native/NativeResult.h"

namespace vorn::web
{
juce::var makeResult (bool success, const juce::String& errorText)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("success", success);
    if (! success)
        object->setProperty ("error", errorText);
    return juce::var (object);
}
} // namespace vorn::web
