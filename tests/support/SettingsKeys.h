#pragma once

#include <juce_core/juce_core.h>

namespace olvanto::test
{
/** The keys of a settings file's top-level object, in the file's order; none when it holds no object. */
inline juce::StringArray keysOf (const juce::File& settingsFile)
{
    juce::StringArray keys;
    const auto settings = juce::JSON::parse (settingsFile.loadFileAsString());
    if (auto* object = settings.getDynamicObject())
        for (const auto& property : object->getProperties())
            keys.add (property.name.toString());
    return keys;
}
} // namespace olvanto::test
