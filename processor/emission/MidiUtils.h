#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vorn
{

/** MIDI timing on the host timeline: the queue of output events that are not due yet, and the arithmetic
    that maps sample positions onto note-grid units (a bar is four beats; N units per bar gives units of
    4 / N beats).

    Queue time stamps are absolute sample positions on the host timeline. Without a play-head position the
    block starts at sample 0; without a host tempo the tempo is 120 BPM.

    The queue's entries are its own: emission ends queued notes early through endQueuedNote and
    endQueuedNotesExcept, and the owner reads the queue only through the operations below, so the queue
    stays sorted and every note-on keeps a note-off.

    Everything here runs on the audio thread; the queue has no lock and no other thread touches it.
*/
class MidiUtils
{
public:
    /** Where the next grid boundary lies inside a block; both fields -1 when none lies in it. */
    struct StepBoundary
    {
        int sampleOffset = -1;
        int stepInBar = -1;
    };

    using Position = juce::Optional<juce::AudioPlayHead::PositionInfo>;

    /** Length of one grid unit in samples. No side effect. */
    static double samplesPerStep (double sampleRate, const Position& position, int unitsPerBar);

    /** The first grid boundary inside the block of numSamples samples that starts at the position's time.
        A boundary exactly on the first sample of a block belongs to the block before (at its last sample),
        except at time 0 and when the host gives no time, where every block reports {0, 0}.
        stepInBar keeps the sign of the step, so a negative host time gives a negative value. No side effect. */
    static StepBoundary nextStepBoundary (double sampleRate, int numSamples, const Position& position, int unitsPerBar);

    /** Plays a note of lengthInUnits grid units whose note-on lies sampleOffset samples into the block,
        delayed by delayInUnits units. An undelayed note-on goes straight into midiOut; a delayed one is
        queued. The note-off is always queued, five samples before the end of the note's last unit.
        Channels are clamped to 1..16, notes reduced to 7 bits, velocity bytes capped at 127.
        Allocates one queue entry per queued event. Audio thread. */
    void scheduleNote (int channel, int note, int velocity, const Position& position, juce::MidiBuffer& midiOut,
                       int sampleOffset, int unitsPerBar, int lengthInUnits, double sampleRate, double delayInUnits);

    /** Moves every queued event due before the end of the block into midiOut at its nearest sample,
        clamped into the block (late events go out at sample 0, in queue order). Audio thread. */
    void emitDueEvents (int numSamples, const Position& position, juce::MidiBuffer& midiOut);

    /** Sends every queued note-off (including note-ons of velocity 0) at sample 0, then empties the queue,
        dropping queued note-ons. Audio thread. */
    void flushNoteOffs (juce::MidiBuffer& midiOut);

    /** Queues message at an absolute sample time, after queued events of the same time. Allocates one queue
        entry. Audio thread. */
    void queueEvent (const juce::MidiMessage& message, double sampleTime);

    /** Empties the queue without sending anything. Audio thread. */
    void clearQueue();

    /** Takes the first queued note-off (or note-on of velocity 0) of channel and note out of the queue and
        sends a note-off for it now, at sampleOffset of midiOut; answers false, sending nothing, when none is
        queued. Audio thread. */
    bool endQueuedNote (int channel, int note, juce::MidiBuffer& midiOut, int sampleOffset);

    /** Sends now, at sampleOffset of midiOut, a note-off for every queued note-off of channel whose note
        keep (int note) does not claim, taking them out of the queue; walks the queue from its end, so they
        are sent in reverse queue order. Audio thread. */
    template <typename Keep>
    void endQueuedNotesExcept (int channel, juce::MidiBuffer& midiOut, int sampleOffset, Keep&& keep)
    {
        for (int e = pendingEvents.getNumEvents(); --e >= 0;)
        {
            const auto& message = pendingEvents.getEventPointer (e)->message;
            if (! message.isNoteOff (true) || message.getChannel() != channel)
                continue;

            const int note = message.getNoteNumber();
            if (keep (note))
                continue;

            pendingEvents.deleteEvent (e, false);
            midiOut.addEvent (juce::MidiMessage (0x80 | (channel - 1), note, 0), sampleOffset);
        }
    }

    /** Calls fn (int channel, int note) for every queued note-off (including note-ons of velocity 0), in
        queue order. Audio thread. */
    template <typename Fn>
    void forEachQueuedNoteOff (Fn&& fn) const
    {
        for (const auto* holder : pendingEvents)
            if (holder->message.isNoteOff (true))
                fn (holder->message.getChannel(), holder->message.getNoteNumber());
    }

    /** The number of queued events. Audio thread. */
    int getNumQueuedEvents() const noexcept { return pendingEvents.getNumEvents(); }

    /** The queued events, in queue order, to read. Audio thread. */
    const juce::MidiMessageSequence& getQueuedEvents() const noexcept { return pendingEvents; }

private:
    /** Queued output events, sorted by absolute sample time; an event goes after queued events of the same
        time. Audio thread only. */
    juce::MidiMessageSequence pendingEvents;
};

} // namespace vorn
