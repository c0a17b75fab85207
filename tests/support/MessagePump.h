#pragma once

#include <functional>

/** Delivers every message waiting on the JUCE message queue, and those they post in turn, on the calling
    thread, which must be the message thread; returns as soon as none is pending. Tests use it to let
    asynchronous updates arrive once the threads that post them have done so. */
void pumpMessages();

/** Delivers messages for the given time, also waiting for new ones: only for work that another process or
    thread does on a clock of its own (a hosted plug-in's timers, a server thread). Message thread. */
void pumpMessagesFor (int milliseconds);

/** Delivers messages on the message thread until the condition holds or the time runs out; answers
    whether it held. The condition is checked between messages. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 10'000);
