#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <ostream>
#include <vector>

namespace olvanto::test
{

/** One event of a MIDI buffer with its sample offset. */
struct MidiEvent
{
    int sample = 0;
    juce::MidiMessage message;
};

/** The events of a buffer in buffer order. */
inline std::vector<MidiEvent> eventsOf (const juce::MidiBuffer& buffer)
{
    std::vector<MidiEvent> events;
    for (const auto metadata : buffer)
        events.push_back ({ metadata.samplePosition, metadata.getMessage() });
    return events;
}

/** "@sample description" lines, for failure messages. */
inline std::ostream& operator<< (std::ostream& os, const std::vector<MidiEvent>& events)
{
    for (const auto& e : events)
        os << "@" << e.sample << " " << e.message.getDescription() << "\n";
    return os;
}

} // namespace olvanto::test
