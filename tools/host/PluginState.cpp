/*
 * Moves a plug-in's own state between a live instance and a file, in one form for both plug-in
 * formats. For VST2 that state is the chunk; for VST3 it is base64 text inside the XML the host
 * side keeps. Saving goes through getOwnState, which cuts off what a wrapper appended, and
 * restoring passes the file through the same cut before setOwnState hands it over. An empty block
 * stands for "no state" between these steps.
 */
#include "tools/host/PluginState.h"

#include "processor/state/StateBlobLayout.h"

#include <cstring>

namespace olvanto::host
{
namespace
{
constexpr size_t magicBytes = sizeof (StateBlobLayout::magic);
constexpr size_t stateHeaderBytes = StateBlobLayout::headerBytes;

/** The plug-in's state at the front of data, without anything a wrapper put after it; empty when data does not
    start with one. */
juce::MemoryBlock frontState (const juce::MemoryBlock& data)
{
    // A block no longer than the header has no text, so it is refused before its bytes are
    // compared.
    if (data.getSize() <= stateHeaderBytes || std::memcmp (data.getData(), StateBlobLayout::magic, magicBytes) != 0)
        return {};
    const auto textBytes = (size_t) juce::ByteOrder::littleEndianInt (data.begin() + magicBytes);
    // The subtraction cannot wrap, because the size was found above to exceed the header.
    if (textBytes == 0 || textBytes > data.getSize() - stateHeaderBytes)
        return {};
    // The extra byte is the text's closing NUL, which the length field leaves out. For a text of
    // 100 bytes this keeps the header and 101 bytes, or 100 if the block ends there.
    return juce::MemoryBlock (data.getData(), juce::jmin (data.getSize(), stateHeaderBytes + textBytes + 1));
}

bool isVst2 (juce::AudioPluginInstance& plugin)
{
    return plugin.getPluginDescription().pluginFormatName == "VST";
}

/** The VST3 host's own state of the plug-in, an XML of the component's and the controller's states. */
std::unique_ptr<juce::XmlElement> vst3HostState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    return juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
}
} // namespace

// Answers an empty block whenever a step fails, so callers need a single check.
juce::MemoryBlock getOwnState (juce::AudioPluginInstance& plugin)
{
    if (isVst2 (plugin))
    {
        juce::MemoryBlock chunk;
        // The last argument asks for the whole bank's chunk, not a single preset's; setOwnState
        // passes the same.
        if (! juce::VSTPluginFormat::getChunkData (&plugin, chunk, false))
            return {};
        return frontState (chunk);
    }

    const auto hostState = vst3HostState (plugin);
    const auto* component = hostState != nullptr ? hostState->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock componentState;
    if (component == nullptr || ! componentState.fromBase64Encoding (component->getAllSubText()))
        return {};
    return frontState (componentState);
}

// For VST2 the answer is that of the chunk call. For VST3 it is true once the state is handed
// over, as setStateInformation reports nothing back.
bool setOwnState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
{
    if (isVst2 (plugin))
        return juce::VSTPluginFormat::setChunkData (&plugin, state.getData(), (int) state.getSize(), false);

    // The controller's part stays as it is; the component's part is replaced.
    auto hostState = vst3HostState (plugin);
    if (hostState == nullptr)
        hostState = std::make_unique<juce::XmlElement> ("VST3PluginState");
    auto* component = hostState->getChildByName ("IComponent");
    if (component == nullptr)
        component = hostState->createNewChildElement ("IComponent");
    // The old text has to go first: readers join all the text in this element, so the new state
    // would end up behind the old one.
    component->deleteAllTextElements();
    component->addTextElement (state.toBase64Encoding());

    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (*hostState, wrapped);
    plugin.setStateInformation (wrapped.getData(), (int) wrapped.getSize());
    return true;
}

bool savePluginState (juce::AudioPluginInstance& plugin, const juce::File& file, juce::String& error)
{
    const auto state = getOwnState (plugin);
    // Checked before the file is touched, so a plug-in without a state leaves an earlier file as
    // it was.
    if (state.isEmpty())
    {
        error = "the plug-in gave no saved state";
        return false;
    }
    if (! file.replaceWithData (state.getData(), state.getSize()))
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }
    return true;
}

bool restorePluginState (juce::AudioPluginInstance& plugin, const juce::File& file, juce::String& error)
{
    juce::MemoryBlock data;
    if (! file.existsAsFile() || ! file.loadFileAsData (data))
    {
        error = "cannot read " + file.getFullPathName();
        return false;
    }
    // Refuses a file that does not start with a state and drops any bytes after it, before the
    // plug-in sees the data.
    const auto state = frontState (data);
    if (state.isEmpty())
    {
        error = "not a saved plug-in state: " + file.getFullPathName();
        return false;
    }
    if (! setOwnState (plugin, state))
    {
        error = "the plug-in took no state";
        return false;
    }
    return true;
}
} // namespace olvanto::host
