#pragma once

/** Delivers the messages waiting on the JUCE message queue, for up to the given time, on the calling
    thread, which must be the message thread. Tests use it to let asynchronous updates arrive. */
void pumpMessages (int milliseconds = 50);
