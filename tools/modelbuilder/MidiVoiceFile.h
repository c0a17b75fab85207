#pragma once

#include "tools/modelbuilder/VoiceTrack.h"

#include <optional>
#include <string>

namespace olvanto::modelbuilder
{
/** Reads a Standard MIDI File as one voice: the note events of all its tracks and channels, their ticks turned
    into 16th steps. The length is the end of the last track (its end-of-track event) in steps, rounded up.
    Nothing when the file cannot be read or uses SMPTE time. */
std::optional<VoiceTrack> readMidiVoice (const std::string& path);

/** Writes a voice as a type-1 Standard MIDI File of one track on channel (1..16), 96 ticks a quarter note,
    ending at its length; false when the file cannot be written. Equal input gives equal bytes. */
bool writeMidiVoice (const VoiceTrack& voice, int channel, const std::string& path);
} // namespace olvanto::modelbuilder
