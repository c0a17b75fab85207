#pragma once

/** The note events heard during one 16th step, in arrival order, in fixed storage (audio thread). */
struct StepInput
{
    /** One note event: noteOn is true only for a note-on with a velocity above 0. */
    struct Event
    {
        bool noteOn = false;
        int note = 0;
        int velocity = 0; ///< the message's third byte (the release velocity of a note-off)
    };

    /** Events kept per step; later events of the same step are dropped. */
    static constexpr int maxEvents = 32;

    Event events[maxEvents] {};
    int count = 0;

    /** Appends the event when there is room; answers whether it was kept. */
    bool add (const Event& event)
    {
        if (count >= maxEvents)
            return false;
        events[count++] = event;
        return true;
    }

    void clear() { count = 0; }
};
