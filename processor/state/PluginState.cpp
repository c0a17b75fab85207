// Saving and restoring the plug-in state: the parameter tree with the model file, the scale and the groove seed.
#include "processor/state/PluginState.h"

#include "processor/models/LocaleIndependentCase.h"
#include "processor/shell/OlvantoAudioProcessor.h"
#include "processor/parameters/ParameterIds.h"
#include "processor/scales/Scales.h"
#include "processor/models/ShallowXml.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <set>

const juce::Identifier IDs::stateVersion (StateBlobLayout::stateVersionAttribute);
const juce::Identifier IDs::modelFile (StateBlobLayout::modelFileAttribute);
const juce::Identifier IDs::grooveSeed (StateBlobLayout::grooveSeedAttribute);
const juce::Identifier IDs::scaleRoot (StateBlobLayout::scaleRootAttribute);
const juce::Identifier IDs::scaleMask (StateBlobLayout::scaleMaskAttribute);

// index = 10 x input + 2 x output + tag
// clang-format off
const std::array<const char*, 30> oldModelNames {
    "drums_bass_plith",        "drums_bass_lakh",        "drums_drums_4otf_plith", "drums_drums_4otf_lakh",
    "drums_drums_plith",       "drums_drums_lakh",       "drums_fx_plith",         "drums_fx_lakh",
    "drums_melody_plith",      "drums_melody_lakh",      "bass_bass_plith",        "bass_bass_lakh",
    "bass_drums_4otf_plith",   "bass_drums_4otf_lakh",   "bass_drums_plith",       "bass_drums_lakh",
    "bass_fx_plith",           "bass_fx_lakh",           "bass_melody_plith",      "bass_melody_lakh",
    "melody_bass_plith",       "melody_bass_lakh",       "melody_drums_4otf_plith", "melody_drums_4otf_lakh",
    "melody_drums_plith",      "melody_drums_lakh",      "melody_fx_plith",        "melody_fx_lakh",
    "melody_melody_plith",     "melody_melody_lakh",
};
// clang-format on

namespace
{
const juce::Identifier stateType (StateBlobLayout::rootElement);
const juce::Identifier paramType ("PARAM");
const juce::Identifier idProperty ("id");
const juce::Identifier valueProperty ("value");

constexpr int stateBlobHeaderBytes = (int) StateBlobLayout::headerBytes;

/** A signed decimal integer at the start of text: leading blanks, an optional sign, then digits up to the
    first other character; 0 without digits. Too many digits wrap instead of overflowing. */
std::int64_t parseInteger (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    std::uint64_t magnitude = 0;
    for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
        magnitude = magnitude * 10u + (std::uint64_t) (c - '0');

    return (std::int64_t) (negative ? 0u - magnitude : magnitude);
}

int integerProperty (const juce::ValueTree& tree, const juce::Identifier& name, int absentValue)
{
    if (! tree.hasProperty (name))
        return absentValue;
    return (int) juce::jlimit<std::int64_t> (INT_MIN, INT_MAX, parseInteger (tree[name].toString()));
}

/** The nearest integer to a finite value, without overflowing. */
int nearestInt (double value)
{
    return juce::roundToInt (juce::jlimit (-1.0e9, 1.0e9, value));
}

/** The "value" of a child as a number; nothing when it has none. */
std::optional<double> valueOf (const juce::ValueTree& child)
{
    if (! child.hasProperty (valueProperty))
        return std::nullopt;
    return (double) child[valueProperty];
}

/** The first child whose "id" is id. */
juce::ValueTree findChildWithId (const juce::ValueTree& state, const juce::String& id)
{
    for (const auto& child : state)
        if (child[idProperty].toString() == id)
            return child;
    return {};
}

/** The file name of a catalog path as the platform reads it: on Linux a backslash is part of the name. */
juce::String fileNameOf (const juce::String& path)
{
    return juce::File (path).getFileName();
}

/** The text of a state blob in the framework's layout (magic, text length, UTF-8 text); nothing when the blob
    is no such thing, is oversized or its text is not valid UTF-8. */
std::optional<std::pair<const char*, int>> stateText (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= stateBlobHeaderBytes || sizeInBytes > maxStateBlobBytes)
        return std::nullopt;

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != StateBlobLayout::magicNumber)
        return std::nullopt;

    const auto declaredLength = juce::ByteOrder::littleEndianInt (bytes + sizeof (StateBlobLayout::magic));
    if (declaredLength == 0 || declaredLength > (juce::uint32) INT_MAX)
        return std::nullopt;

    const char* text = bytes + stateBlobHeaderBytes;
    int length = juce::jmin (sizeInBytes - stateBlobHeaderBytes, (int) declaredLength);
    if (const auto* nul = static_cast<const char*> (std::memchr (text, 0, (size_t) length)))
        length = (int) (nul - text);

    if (length == 0 || ! juce::CharPointer_UTF8::isValidString (text, length))
        return std::nullopt;
    return std::make_pair (text, length);
}

/** The tree of a state's XML as the framework builds it, keeping only what the framework writes: the first
    "PARAM" element of each id with its value as a number, and our root properties. Values that are no number
    (NaN, infinities) count as absent, so such a parameter takes its default. Invalid when the text is not
    this plug-in's state. */
juce::ValueTree readStateTree (const char* text, int length)
{
    XmlTag root;
    std::vector<XmlTag> children;
    if (! readShallowXml (text, length, root, children) || ! root.name.equalsIgnoreCase (stateType.toString()))
        return {};

    // Built under our own type, whatever case the blob used, so the next save writes the usual root.
    juce::ValueTree state (stateType);
    for (const auto* name : { &IDs::stateVersion, &IDs::modelFile, &IDs::grooveSeed, &IDs::scaleRoot, &IDs::scaleMask })
        if (const auto* value = root.find (name->toString()))
            state.setProperty (*name, *value, nullptr);

    std::set<juce::String> seen;
    for (const auto& element : children)
    {
        const auto* id = element.find (idProperty.toString());
        if (element.name != paramType.toString() || id == nullptr || id->isEmpty() || ! seen.insert (*id).second)
            continue;

        juce::ValueTree param (paramType);
        param.setProperty (idProperty, *id, nullptr);
        // Kept as a number, as the framework keeps values, so the next save writes it alike.
        if (const auto* valueText = element.find (valueProperty.toString()))
            if (const double value = valueText->getDoubleValue(); std::isfinite (value))
                param.setProperty (valueProperty, value, nullptr);
        state.appendChild (param, nullptr);
    }
    return state;
}

/** Removes the children that name no parameter of this plug-in. Kept, they would be written again by every
    save, and the framework's writer escapes what the reader took as it is (a non-ASCII character grows to a
    numeric reference of up to ten bytes), so an accepted state could save into one too large to restore. */
void dropUnknownParameters (juce::ValueTree& state, const juce::AudioProcessorValueTreeState& parameters)
{
    for (int i = state.getNumChildren(); --i >= 0;)
        if (parameters.getParameter (state.getChild (i)[idProperty].toString()) == nullptr)
            state.removeChild (i, nullptr);
}

/** Limits every known parameter's value to its range, so what the listeners and the pending model index
    see is what the parameter will hold. */
void limitToParameterRanges (juce::ValueTree& state, const juce::AudioProcessorValueTreeState& parameters)
{
    for (auto child : state)
        if (auto* parameter = parameters.getParameter (child[idProperty].toString()))
            if (auto value = valueOf (child))
            {
                const auto& range = parameter->getNormalisableRange();
                const double limited = juce::jlimit ((double) range.start, (double) juce::jmax (range.start, range.end),
                                                     *value);
                if (limited != *value)
                    child.setProperty (valueProperty, limited, nullptr);
            }
}

/** Brings the parameter values of states written before version 2 up to date: "topp" was stored inverted. */
void invertOldFocus (juce::ValueTree& state)
{
    for (auto child : state)
        if (child[idProperty].toString() == ParameterIds::topp)
        {
            const float old = (float) valueOf (child).value_or (0.2);
            child.setProperty (valueProperty, juce::jlimit (0.1f, 1.0f, 1.0f - old), nullptr);
        }
}

/** The model file of a state of version 1 or 2, which stored an index into oldModelNames; empty when the
    index names none. Turns "fourstyle" on for the four-on-the-floor models. */
juce::String migrateOldModelIndex (juce::ValueTree& state)
{
    const auto model = findChildWithId (state, ParameterIds::model);
    const int old = model.isValid() ? nearestInt (valueOf (model).value_or (0.0)) : -1;
    if (old < 0 || old >= (int) oldModelNames.size())
        return {};

    const auto tokens = juce::StringArray::fromTokens (oldModelNames[(size_t) old], "_", {});
    if (tokens.contains ("4otf"))
        setParamValueInState (state, ParameterIds::fourstyle, 1);
    return tokens[0] + "_" + tokens[1] + ".bin";
}

/** The catalog index of a model file name: the entry of exactly that name, else the first whose name
    differs only in case; -1 for none. */
int findModelFile (const std::vector<ModelInfo>& catalog, const juce::String& fileName)
{
    if (fileName.isEmpty())
        return -1;
    int caseInsensitiveMatch = -1;
    for (size_t i = 0; i < catalog.size(); ++i)
    {
        const auto name = fileNameOf (catalog[i].file);
        if (name == fileName)
            return (int) i;
        if (caseInsensitiveMatch < 0 && equalsIgnoringCaseInAnyLocale (name, fileName))
            caseInsensitiveMatch = (int) i;
    }
    return caseInsensitiveMatch;
}

/** Writes the saved scale into "scaleroot" and "scale" and answers it as {root, mask}. The saved "scale"
    choice stays when it names the same notes (two table rows share a mask). */
std::pair<int, int> restoreScale (juce::ValueTree& state)
{
    const int root = juce::jlimit (0, 11, integerProperty (state, IDs::scaleRoot, 0));
    const int mask = (integerProperty (state, IDs::scaleMask, chromaticMask) & chromaticMask) | (1 << root);
    setParamValueInState (state, ParameterIds::scaleroot, root);

    const auto scale = findChildWithId (state, ParameterIds::scale);
    const auto savedValue = scale.isValid() ? valueOf (scale) : std::nullopt;
    const int saved = savedValue ? nearestInt (*savedValue) : -1;

    const int index = findScaleIndex (root, mask);
    if (index < 0)
    {
        if (saved != customScaleIndex)
            setParamValueInState (state, ParameterIds::scale, customScaleIndex);
    }
    else
    {
        const bool savedNamesTheMask = saved >= 0 && saved < numTableScales
                                       && rotateMask (scaleTable[(size_t) saved].mask, root) == mask;
        if (! savedNamesTheMask)
            setParamValueInState (state, ParameterIds::scale, index);
    }
    return { root, mask };
}

/** Posted by a restore that ran off the message thread; queued behind the parameter listeners' updates, so
    the model listener has seen the pending index before this clears it. */
void clearPendingRestoredModelIndex (const juce::WeakReference<OlvantoAudioProcessor>& processor)
{
    if (auto* p = processor.get())
        p->pendingRestoredModelIndex.exchange (-1);
}
} // namespace

void setParamValueInState (juce::ValueTree& state, const juce::String& paramId, int value)
{
    // Stored as the framework stores values (a floating-point number), so the next save writes it alike.
    const double stored = value;
    for (auto child : state)
        if (child.hasType (paramType) && child[idProperty].toString() == paramId)
        {
            child.setProperty (valueProperty, stored, nullptr);
            return;
        }

    juce::ValueTree child (paramType);
    child.setProperty (idProperty, paramId, nullptr);
    child.setProperty (valueProperty, stored, nullptr);
    state.appendChild (child, nullptr);
}

void OlvantoAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();

    // A restored tree still holds its seed: cleared so every save writes the properties in one order.
    for (const auto* name : { &IDs::stateVersion, &IDs::modelFile, &IDs::scaleRoot, &IDs::scaleMask, &IDs::grooveSeed })
        state.removeProperty (*name, nullptr);
    state.setProperty (IDs::stateVersion, StateBlobLayout::currentVersion, nullptr);
    const auto model = findChildWithId (state, ParameterIds::model);
    const int modelIndex = nearestInt (valueOf (model).value_or (-1.0));
    if (modelIndex >= 0 && modelIndex < (int) modelList.size())
        state.setProperty (IDs::modelFile, fileNameOf (modelList[(size_t) modelIndex].file), nullptr);
    const auto scale = publishedScale.load();
    state.setProperty (IDs::scaleRoot, scale.root, nullptr);
    state.setProperty (IDs::scaleMask, scale.mask, nullptr);
    state.setProperty (IDs::grooveSeed, juce::String (grooveSeed.load()), nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void OlvantoAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto text = stateText (data, sizeInBytes);
    if (! text)
        return;
    auto state = readStateTree (text->first, text->second);
    if (! state.isValid())
        return;

    const int version = integerProperty (state, IDs::stateVersion, 1);

    if (state.hasProperty (IDs::grooveSeed))
    {
        grooveSeed.exchange (parseInteger (state[IDs::grooveSeed].toString()));
        reseedRequested.exchange (true);
    }

    if (version < 2)
        invertOldFocus (state);

    const auto [root, mask] = restoreScale (state);

    auto modelFileName = state[IDs::modelFile].toString();
    if (modelFileName.isEmpty() && version < 3)
        modelFileName = migrateOldModelIndex (state);
    if (const int index = findModelFile (modelList, modelFileName); index >= 0)
        setParamValueInState (state, ParameterIds::model, index);

    dropUnknownParameters (state, parameters);
    limitToParameterRanges (state, parameters);

    // Read back by the model listener, which then keeps the restored settings instead of the model's defaults.
    for (const auto& child : state)
        if (child[idProperty].toString() == ParameterIds::model)
            pendingRestoredModelIndex.exchange (nearestInt (valueOf (child).value_or (0.0)));

    for (const auto* name : { &IDs::stateVersion, &IDs::scaleRoot, &IDs::scaleMask, &IDs::modelFile })
        state.removeProperty (*name, nullptr);

    parameters.replaceState (state);
    setScale (root, mask);

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        pendingRestoredModelIndex.exchange (-1);
        return;
    }

    const juce::WeakReference<OlvantoAudioProcessor> self (this);
    // Without a message loop nothing is posted, and no listener can run later either.
    if (! juce::MessageManager::callAsync ([self] { clearPendingRestoredModelIndex (self); }))
        pendingRestoredModelIndex.exchange (-1);
}
