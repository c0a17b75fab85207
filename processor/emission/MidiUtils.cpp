/*
 * Turns notes measured in grid units into MIDI events at absolute sample times and hands them out
 * block by block. scheduleNote puts the note-off, and a delayed note-on, into pendingEvents, and
 * emitDueEvents drains what falls due in the block. An event queued for a block after
 * emitDueEvents has run for it comes out late, at the start of a following block. endQueuedNote
 * and flushNoteOffs send note-offs ahead of their time.
 */
#include "processor/emission/MidiUtils.h"

#include "processor/timing/TimelineMath.h"

#include <cmath>

namespace vorn
{

namespace
{
// Note-offs are queued this many samples before the end of a note's last unit, so that a note-off and the
// next note-on on the same key never share a sample.
constexpr double noteOffLeadSamples = 5.0;
} // namespace

double MidiUtils::samplesPerStep (double sampleRate, const Position& position, int unitsPerBar)
{
    return timeline::samplesPerUnit (sampleRate, timeline::hostTempo (position), unitsPerBar);
}

MidiUtils::StepBoundary MidiUtils::nextStepBoundary (double sampleRate, int numSamples, const Position& position,
                                                     int unitsPerBar)
{
    const auto time = position.hasValue() ? position->getTimeInSamples() : juce::nullopt;
    if (! time.hasValue() || *time == 0)
        return { 0, 0 };

    const double unit = samplesPerStep (sampleRate, position, unitsPerBar);
    const double t = (double) *time;
    const double startInUnits = t / unit;

    // With units of 6000 samples, a block of 512 from sample 5900 spans 0.983 to 1.069 units: the
    // floors differ, and boundary 1 lies 100 samples in. A block from 5488 ends exactly on 6000,
    // so its offset of 512 is clamped to 511.
    if (std::floor (startInUnits) < std::floor ((t + numSamples) / unit))
    {
        const double next = std::ceil (startInUnits);
        const int offset = juce::jmin (numSamples - 1, timeline::nearestInt ((next - startInUnits) * unit));
        const auto stepInBar = (int) (timeline::toStep (next) % unitsPerBar); // keeps the sign of next
        return { offset, stepInBar };
    }
    return {};
}

void MidiUtils::scheduleNote (int channel, int note, int velocity, const Position& position, juce::MidiBuffer& midiOut,
                              int sampleOffset, int unitsPerBar, int lengthInUnits, double sampleRate,
                              double delayInUnits)
{
    // Channels count from 1 in the arguments but from 0 in the low four bits of the status byte.
    const int statusChannel = juce::jlimit (0, 15, channel - 1);
    const int noteByte = note & 0x7F;
    const int velocityByte = juce::jmin (127, velocity & 0xFF);

    const double unit = samplesPerStep (sampleRate, position, unitsPerBar);
    const double start = (double) timeline::blockStart (position) + sampleOffset;

    const juce::MidiMessage noteOn (0x90 | statusChannel, noteByte, velocityByte);
    if (delayInUnits <= 0.0)
        midiOut.addEvent (noteOn, sampleOffset);
    else
        pendingEvents.addEvent (noteOn, unit * delayInUnits + start);

    const juce::MidiMessage noteOff (0x80 | statusChannel, noteByte, 0);
    // With a unit of 6000, a start of 12000, a length of 2 and a delay of 0.5, the note-on falls
    // at 15000 and the note-off at 26995, just ahead of a note that begins at 27000.
    pendingEvents.addEvent (noteOff, unit * (lengthInUnits + delayInUnits) + start - noteOffLeadSamples);
}

void MidiUtils::emitDueEvents (int numSamples, const Position& position, juce::MidiBuffer& midiOut)
{
    const auto start = (double) timeline::blockStart (position);
    const double end = start + numSamples;

    int due = 0;
    while (due < pendingEvents.getNumEvents() && pendingEvents.getEventTime (due) < end)
        ++due;

    for (int i = 0; i < due; ++i)
    {
        // Each deletion moves the next event to index 0. The reference points into the queue
        // entry, so the event has to be copied to midiOut before it is deleted.
        const auto& message = pendingEvents.getEventPointer (0)->message;
        const int offset = timeline::nearestInt (message.getTimeStamp() - start);
        midiOut.addEvent (message, juce::jmax (0, juce::jmin (numSamples - 1, offset)));
        pendingEvents.deleteEvent (0, false);
    }
}

void MidiUtils::flushNoteOffs (juce::MidiBuffer& midiOut)
{
    for (const auto* holder : pendingEvents)
        if (holder->message.isNoteOff (true))
            midiOut.addEvent (holder->message, 0);

    pendingEvents.clear();
}

void MidiUtils::queueEvent (const juce::MidiMessage& message, double sampleTime)
{
    // JUCE adds sampleTime to the time stamp the message already carries, so the message should
    // come with a stamp of 0.
    pendingEvents.addEvent (message, sampleTime);
}

void MidiUtils::clearQueue()
{
    pendingEvents.clear();
}

bool MidiUtils::endQueuedNote (int channel, int note, juce::MidiBuffer& midiOut, int sampleOffset)
{
    for (int e = 0; e < pendingEvents.getNumEvents(); ++e)
    {
        const auto& message = pendingEvents.getEventPointer (e)->message;
        // scheduleNote stores the note reduced to 7 bits: a note given as 130 is queued as 2 and
        // is found here only as 2. A match also proves that channel lies in 1..16, so the status
        // byte below needs no clamp.
        if (message.isNoteOff (true) && message.getChannel() == channel && message.getNoteNumber() == note)
        {
            pendingEvents.deleteEvent (e, false);
            midiOut.addEvent (juce::MidiMessage (0x80 | (channel - 1), note & 0x7F, 0), sampleOffset);
            return true;
        }
    }
    return false;
}

} // namespace vorn
