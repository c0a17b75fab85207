#pragma once

/** Delivers the messages waiting on the JUCE message queue, for up to the given time, on the calling
    thread, which must be the message thread. Tests use it to let asynchronous updates arrive. */
void pumpMessages (int milliseconds = 50);

#include <functional>

/** Delivers messages on the message thread until the condition holds or the time runs out; answers
    whether it held. The condition is checked between messages. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 10'000);
