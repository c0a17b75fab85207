#include "tests/support/MessagePump.h"

#include <juce_events/juce_events.h>

namespace juce
{
// The Linux message loop's own step; the plug-in build forbids modal loops, so tests pump with it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

void pumpMessages()
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());
    // The bound keeps a message that posts itself again from holding a test for ever.
    constexpr int mostMessages = 100000;
    for (int i = 0; i < mostMessages && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

void pumpMessagesFor (int milliseconds)
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}
