// Reads arbitrary bytes as a settings file, both from memory and as the file of a settings name in a scratch home
// folder. Whatever the bytes, reading must answer without crashing or recursing without bound, the two readings
// must agree, a file that reads as an object must still read, with every key it held, after a write, and a file
// refused unread must be left byte for byte as it was.
#include "web/settings/Settings.h"
#include "web/settings/SettingsFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
void require (bool condition)
{
    if (! condition)
        __builtin_trap();
}

/** HOME points at a scratch folder for the whole run, so the settings files written are never the user's. */
struct ScratchHome
{
    ScratchHome()
    {
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        settingsFile = vorn::web::getSettingsFolder ("Olvanto").getChildFile (".settings");
        settingsFile.getParentDirectory().createDirectory();
    }

    ~ScratchHome() { folder.deleteRecursively(); }

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("olvanto_fuzz_settings_" + juce::Uuid().toString());
    juce::File settingsFile;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static ScratchHome home;

    const auto content = vorn::web::parseSettingsContent (data, size);
    const auto& parsed = content.object;
    auto* object = parsed.getDynamicObject();
    require ((object != nullptr) == (content.kind == vorn::web::SettingsContent::Kind::object));
    require (object != nullptr || parsed.isVoid());

    require (home.settingsFile.replaceWithData (data, size));
    juce::var value ("untouched");
    const bool found = vorn::web::loadSetting ("Olvanto", "themeFile", value);
    require (found == (object != nullptr && object->hasProperty ("themeFile")));
    if (found)
        require (juce::JSON::toString (value) == juce::JSON::toString (object->getProperty ("themeFile")));
    else
        require (value == juce::var ("untouched"));

    if (vorn::web::saveSetting ("Olvanto", "fuzzWritten", true))
    {
        const auto written = vorn::web::readSettingsObject (home.settingsFile);
        auto* rewritten = written.getDynamicObject();
        require (rewritten != nullptr && rewritten->getProperty ("fuzzWritten") == juce::var (true));
        if (object != nullptr)
            for (const auto& property : object->getProperties())
                require (rewritten->hasProperty (property.name));
    }
    else if (content.kind == vorn::web::SettingsContent::Kind::refused)
    {
        // It may hold keys: kept as it was.
        juce::MemoryBlock kept;
        require (home.settingsFile.loadFileAsData (kept));
        require (kept.getSize() == size && (size == 0 || std::memcmp (kept.getData(), data, size) == 0));
    }
    else
    {
        // Only a file that reads as an object can hold a value the writer cannot write back.
        require (object != nullptr);
    }
    return 0;
}
