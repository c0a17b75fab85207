#include "tools/host/GrooveSeed.h"

#include "processor/state/StateBlobLayout.h"

#include <cstring>
#include <functional>

namespace olvanto::host
{
namespace
{
const juce::Identifier grooveSeedAttribute { StateBlobLayout::grooveSeedAttribute };

constexpr size_t magicBytes = sizeof (StateBlobLayout::magic);
constexpr size_t binaryXmlHeaderBytes = StateBlobLayout::headerBytes;

/** The length of the binary XML at the start of data, or 0 when data does not start with one. */
size_t binaryXmlLength (const juce::MemoryBlock& data)
{
    if (data.getSize() <= binaryXmlHeaderBytes || std::memcmp (data.getData(), StateBlobLayout::magic, magicBytes) != 0)
        return 0;
    const auto textBytes = (size_t) juce::ByteOrder::littleEndianInt (data.begin() + magicBytes);
    if (textBytes == 0 || textBytes > data.getSize() - binaryXmlHeaderBytes)
        return 0;
    // The size field counts the text without its NUL; a blob cut before the NUL is still read.
    return juce::jmin (data.getSize(), binaryXmlHeaderBytes + textBytes + 1);
}

/** Lets edit change the XML of the plug-in's own state (the front of stateData), keeping what the
    format's wrapper put after it. Answers false when stateData does not start with the framework's XML. */
bool editOwnState (juce::MemoryBlock& stateData, const std::function<bool (juce::XmlElement&)>& edit)
{
    const auto length = binaryXmlLength (stateData);
    if (length == 0)
        return false;

    auto xml = juce::AudioProcessor::getXmlFromBinary (stateData.getData(), (int) length);
    if (xml == nullptr || ! edit (*xml))
        return false;

    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary (*xml, edited);
    edited.append (stateData.begin() + length, stateData.getSize() - length);
    stateData = std::move (edited);
    return true;
}

/** Reads (with a change that answers false) or edits the plug-in's own state in whichever wrapping its
    format gives it: the VST2 chunk is that state; a VST3 host keeps the component's state as base64 text
    in its own XML. */
bool accessOwnState (juce::AudioPluginInstance& plugin, const std::function<bool (juce::XmlElement&)>& edit,
                     bool writeBack)
{
    if (plugin.getPluginDescription().pluginFormatName == "VST")
    {
        juce::MemoryBlock chunk;
        if (! juce::VSTPluginFormat::getChunkData (&plugin, chunk, false) || ! editOwnState (chunk, edit))
            return false;
        return ! writeBack
               || juce::VSTPluginFormat::setChunkData (&plugin, chunk.getData(), (int) chunk.getSize(), false);
    }

    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    auto wrapper = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    if (wrapper == nullptr)
        return false;
    auto* component = wrapper->getChildByName ("IComponent");
    if (component == nullptr)
        return false;

    juce::MemoryBlock componentState;
    if (! componentState.fromBase64Encoding (component->getAllSubText()) || ! editOwnState (componentState, edit))
        return false;
    if (! writeBack)
        return true;

    component->deleteAllTextElements();
    component->addTextElement (componentState.toBase64Encoding());
    juce::AudioProcessor::copyXmlToBinary (*wrapper, hostState);
    plugin.setStateInformation (hostState.getData(), (int) hostState.getSize());
    return true;
}
} // namespace

std::optional<juce::int64> grooveSeedOf (juce::AudioPluginInstance& plugin)
{
    std::optional<juce::int64> seed;
    accessOwnState (
        plugin,
        [&] (juce::XmlElement& xml)
        {
            if (xml.hasAttribute (grooveSeedAttribute.toString()))
                seed = xml.getStringAttribute (grooveSeedAttribute.toString()).getLargeIntValue();
            return false;
        },
        false);
    return seed;
}

bool setGrooveSeed (juce::AudioPluginInstance& plugin, juce::int64 seed, juce::String& error)
{
    const bool done = accessOwnState (
        plugin,
        [&] (juce::XmlElement& xml)
        {
            if (! xml.hasAttribute (grooveSeedAttribute.toString()))
                return false;
            xml.setAttribute (grooveSeedAttribute, juce::String (seed));
            return true;
        },
        true);
    if (! done)
        error = "the plug-in's state has no groove seed";
    return done;
}
} // namespace olvanto::host
