#include "web/settings/Settings.h"

#include "web/settings/SettingsFile.h"

#include <exception>

namespace vorn::web
{
namespace
{
constexpr const char* makerFolderName = "Vorn";
constexpr const char* settingsFileName = ".settings";

juce::File getSettingsFile (const juce::String& settingsName)
{
    return getSettingsFolder (settingsName).getChildFile (settingsFileName);
}
} // namespace

juce::File getSettingsFolder (const juce::String& settingsName)
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile (makerFolderName)
        .getChildFile (settingsName);
}

bool loadSetting (const juce::String& settingsName, const juce::String& key, juce::var& value)
{
    // An empty key names no property (the framework's identifiers must not be empty).
    if (key.isEmpty())
        return false;

    try
    {
        const auto settings = readSettingsObject (getSettingsFile (settingsName));
        auto* object = settings.getDynamicObject();
        const juce::Identifier name (key);
        if (object == nullptr || ! object->hasProperty (name))
            return false;
        value = object->getProperty (name);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool saveSetting (const juce::String& settingsName, const juce::String& key, const juce::var& value)
{
    // A property with an empty name would make the whole file unreadable to the parser, losing every key in it.
    if (key.isEmpty())
        return false;

    try
    {
        const auto folder = getSettingsFolder (settingsName);
        if (folder.getFullPathName().isEmpty() || ! folder.exists())
            folder.createDirectory(); // a failure shows as a failed write below

        const auto file = folder.getChildFile (settingsFileName);
        // A file refused unread may hold keys (of the maker's other plug-ins too): keep it rather than lose them.
        const auto content = readSettingsContent (file);
        if (content.kind == SettingsContent::Kind::refused)
            return false;
        auto settings = content.object;
        if (settings.getDynamicObject() == nullptr)
            settings = juce::var (new juce::DynamicObject());
        settings.getDynamicObject()->setProperty (key, value);

        // Writing what reading would refuse (too large, nested too deep) would lose every key of the file at the
        // next write: check the text as reading will.
        const auto text = juce::JSON::toString (settings);
        if (parseSettingsObject (text.toRawUTF8(), text.getNumBytesAsUTF8()).getDynamicObject() == nullptr)
            return false;

        return replaceSettingsFile (file, text);
    }
    catch (const std::exception&)
    {
        return false;
    }
}
} // namespace vorn::web
