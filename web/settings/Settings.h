#pragma once

#include <juce_core/juce_core.h>

/*  Small per-user settings of the maker's plug-ins: one JSON file ".settings" per settings name, in the folder
    "Vorn" under the user's application-data folder (on Linux ~/.config/Vorn) or its child of that name. The
    empty name stands for the maker folder itself, whose file every plug-in of the maker shares; a product uses
    its own name. Nothing is kept in memory: each call reads or writes the file anew, so a value written by one
    plug-in instance is seen by the next read in any other.
*/
namespace vorn::web
{
/** The folder of a settings name: the maker folder, or its child named settingsName. Creates nothing. Message
    thread. */
juce::File getSettingsFolder (const juce::String& settingsName);

/** Copies the value stored under key (case-sensitive) in the settings file of settingsName into value and
    answers true; answers false, leaving value as it was, when there is no such file or key, or the file is not
    a readable JSON object within the settings bounds. Never throws. Message thread. */
bool loadSetting (const juce::String& settingsName, const juce::String& key, juce::var& value);

/** Stores value under key (replacing an earlier value, keeping the other keys in their order) in the settings
    file of settingsName, creating its folder when needed. A file the parser found not to be a JSON object is
    replaced by one holding only this key; one that could not be read, or was refused unparsed by the settings
    bounds, is kept and the write refused, since it may hold keys. Answers true when the new file is in place;
    false for an empty key, a kept file, a result the settings bounds would not read back, or a write that
    failed (the old file then stays).
    Never throws. Message thread. */
bool saveSetting (const juce::String& settingsName, const juce::String& key, const juce::var& value);
} // namespace vorn::web
