/*
 * Loads a plug-in ready to play, pumps the message loop for a host that has no application loop of
 * its own, and prints what the plug-in reports about itself. Loading goes from file to format,
 * description, instance and finally preparation, and stops with a null result at the first step
 * that fails. The two pumps share one dispatch call: one returns once the queue is empty, the
 * other waits out its time.
 */
#include "tools/host/PluginHost.h"

namespace juce
{
// The Linux message loop's own step: the build forbids modal loops, so a headless host pumps with it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace olvanto::host
{
namespace
{
std::unique_ptr<juce::AudioPluginFormat> formatForFile (const juce::File& path)
{
    // The extension alone decides, so a path without "vst3" is tried as VST2 and rejected later,
    // when the scan finds no types.
    if (path.hasFileExtension ("vst3"))
        return std::make_unique<juce::VST3PluginFormat>();
    return std::make_unique<juce::VSTPluginFormat>();
}
} // namespace

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& path, double sampleRate, int blockSize,
                                                       juce::String& error)
{
    // A VST3 bundle may be a folder, so this accepts directories as well as files.
    if (! path.exists())
    {
        error = "no plug-in at " + path.getFullPathName();
        return nullptr;
    }

    auto format = formatForFile (path);
    juce::OwnedArray<juce::PluginDescription> types;
    format->findAllTypesForFile (types, path.getFullPathName());
    if (types.isEmpty())
    {
        error = "not a loadable " + format->getName() + " plug-in: " + path.getFullPathName();
        return nullptr;
    }

    // A file that describes several plug-ins yields the first one.
    auto instance = format->createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
    if (instance == nullptr)
    {
        // The format's own message is kept when there is one; the fallback ensures a null result
        // comes with a reason.
        if (error.isEmpty())
            error = "the plug-in did not create an instance";
        return nullptr;
    }

    // Buses are enabled before preparation, because the layout must be settled when the plug-in
    // sizes its buffers.
    instance->enableAllBuses();
    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);
    return instance;
}

void deliverPendingMessages (int maximumMilliseconds)
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) maximumMilliseconds;
    // Time is checked only between messages, so a slow handler can overrun the limit, and a limit
    // of 0 delivers nothing.
    while (juce::Time::getMillisecondCounter() < end && juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

void runMessageLoopFor (int milliseconds)
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());

    // The loop sleeps on its queue and file descriptors until something arrives; a timer's message at the
    // end wakes it for the last time.
    struct Deadline : juce::Timer
    {
        void timerCallback() override
        {
            reached = true;
            stopTimer();
        }
        // A plain bool is enough: the callback runs on this same thread, inside the dispatch
        // below.
        bool reached = false;
    } deadline;

    deadline.startTimer (std::max (1, milliseconds));
    while (! deadline.reached)
        juce::dispatchNextMessageOnSystemQueue (false);
}

juce::String describePlugin (juce::AudioPluginInstance& plugin)
{
    const auto description = plugin.getPluginDescription();
    juce::String text;
    text << "format: " << description.pluginFormatName << "\n"
         << "name: " << plugin.getName() << "\n"
         << "vendor: " << description.manufacturerName << "\n"
         << "version: " << description.version << "\n"
         << "uid: " << juce::String::toHexString (description.uniqueId) << "\n"
         << "accepts MIDI: " << (plugin.acceptsMidi() ? "yes" : "no") << "\n"
         << "produces MIDI: " << (plugin.producesMidi() ? "yes" : "no") << "\n"
         << "input buses: " << plugin.getBusCount (true) << "\n"
         << "output buses: " << plugin.getBusCount (false) << "\n"
         << "input channels: " << plugin.getTotalNumInputChannels() << "\n"
         << "output channels: " << plugin.getTotalNumOutputChannels() << "\n";

    const auto& params = plugin.getParameters();
    text << "parameters: " << params.size() << "\n";
    for (auto* p : params)
    {
        juce::String id;
        // Parameters that offer no ID are still listed, with an empty one.
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            id = withId->getParameterID();
        text << "  " << p->getParameterIndex() << " " << id << " \"" << p->getName (64) << "\" default \""
             << p->getText (p->getDefaultValue(), 64) << "\"\n";
    }
    return text;
}
} // namespace olvanto::host
