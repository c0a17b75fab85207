/*
 * Collects the notes of a voice as on and off events, which finish then sorts into time order,
 * stretching the length to cover them.
 */
#include "tools/modelbuilder/VoiceTrack.h"

#include <algorithm>
#include <cmath>

namespace olvanto::modelbuilder
{
VoiceTrack& VoiceTrack::addNote (double start, double length, int note, int velocity)
{
    events.push_back ({ start, true, note, velocity });
    events.push_back ({ start + length, false, note, 0 });
    return *this;
}

void VoiceTrack::finish()
{
    std::stable_sort (events.begin(), events.end(),
                      [] (const NoteEvent& a, const NoteEvent& b)
                      { return a.position < b.position || (a.position == b.position && ! a.noteOn && b.noteOn); });
    // An event at 15.2 needs 16 steps; a longer length already set stays.
    for (const auto& e : events)
        lengthInSteps = std::max (lengthInSteps, static_cast<int> (std::ceil (e.position)));
}
} // namespace olvanto::modelbuilder
