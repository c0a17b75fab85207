#pragma once

#include <juce_core/juce_core.h>

/** True when the host executable's name or path marks Ableton Live or Cakewalk SONAR, the hosts that
    want explicit MIDI buses. Kept apart from juce::PluginHostType, which recognises these hosts only
    on Windows and macOS, so the rule can be checked with any path. */
bool hostWantsMidiBuses (const juce::String& hostPath);
