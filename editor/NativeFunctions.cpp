/*
 * Answers the page's calls by turning its loosely typed arguments into processor calls, stored
 * settings or launched addresses, and the outcome back into juce::var values. The functions that
 * take page arguments check how many came before relying on them, so a short call gives a failure
 * result or changes nothing. A scale travels as one snapshot from setScale to createScaleObject,
 * which keeps root and mask of the same change together. Nothing is kept here between calls: the
 * state lives in the processor and the settings store.
 */
#include "editor/NativeFunctions.h"

#include "processor/models/ModelInfo.h"
#include "processor/shell/OlvantoAudioProcessor.h"
#include "processor/scales/Scales.h"
#include "web/native/NativeResult.h"
#include "web/settings/Settings.h"

#include <cmath>
#include <limits>

namespace NativeFunctions
{
namespace
{
/** An integer from a page value; numbers outside int's range and non-finite ones saturate or give 0
    rather than reach undefined conversions. */
int toIntSaturating (const juce::var& value)
{
    if (value.isDouble())
    {
        const auto number = static_cast<double> (value);
        // Clamping cannot place NaN in a range, so it is sorted out first. Infinity leaves the
        // same way and gives 0, not a limit.
        if (! std::isfinite (number))
            return 0;
        // Both limits are exact as doubles, so the cast stays in range: 3e9 becomes 2147483647,
        // and -3.7 is cut to -3.
        return static_cast<int> (juce::jlimit (-2147483648.0, 2147483647.0, number));
    }
    if (value.isInt64())
        return static_cast<int> (juce::jlimit<juce::int64> (
            std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), static_cast<juce::int64> (value)));
    return static_cast<int> (value);
}
} // namespace

juce::var getProductInfo()
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("productVersion", JucePlugin_VersionString);
    return juce::var (object);
}

juce::var initModels (const std::vector<ModelInfo>& models)
{
    juce::Array<juce::var> entries;
    for (const auto& model : models)
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("name", model.getDisplayName());
        entry->setProperty ("input", voiceKeyName (model.inputVoice));
        entry->setProperty ("output", voiceKeyName (model.outputVoice));
        // A drum output gives false even when its style names contain "acid".
        entry->setProperty ("acidStyle", model.outputVoice != drumsVoice && model.styleNames.contains ("acid"));
        entries.add (juce::var (entry));
    }
    return entries;
}

juce::var createScaleObject (const OlvantoAudioProcessor& processor)
{
    return createScaleObject (processor.publishedScale.load());
}

juce::var createScaleObject (const PublishedScale::Snapshot& scale)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("root", scale.root);
    object->setProperty ("mask", scale.mask);
    return juce::var (object);
}

juce::var getScales()
{
    juce::Array<juce::var> scales;
    for (const auto& scale : scaleTable)
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("name", juce::String (scale.name));
        entry->setProperty ("mask", scale.mask);
        scales.add (juce::var (entry));
    }
    return scales;
}

bool launchInDefaultBrowser (const juce::String& address)
{
    return juce::URL (address).launchInDefaultBrowser();
}

bool isLaunchableAddress (const juce::String& address)
{
    const auto lower = address.toLowerCase();
    const auto schemeLength = lower.startsWith ("https://")  ? 8
                              : lower.startsWith ("http://") ? 7
                              : lower.startsWith ("mailto:") ? 7
                                                             : 0;
    if (schemeLength == 0 || address.length() <= schemeLength)
        return false;

    for (auto p = address.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        // Space is 0x20 and falls with the control characters. Letters beyond ASCII must arrive
        // percent-encoded to pass.
        if (c <= 0x20 || c >= 0x7f || c == '"' || c == '$' || c == '`' || c == '\\')
            return false;
    }
    return true;
}

juce::var openURL (const Arguments& args, const AddressLauncher& launch)
{
    const auto address = args.isEmpty() ? juce::String() : args[0].toString();
    // Page text reaches a shell on Linux: anything but a plain web or mail address is refused unlaunched.
    const auto launched = isLaunchableAddress (address) && launch != nullptr && launch (address);
    return vorn::web::makeResult (launched, "Failed to open URL in default browser");
}

juce::var saveSetting (const juce::String& settingsName, const Arguments& args)
{
    // The count is tested first, so a call without a value stores nothing rather than an empty
    // value under the key.
    const auto saved = args.size() >= 2 && args[0].toString().isNotEmpty()
                       && vorn::web::saveSetting (settingsName, args[0].toString(), args[1]);
    return vorn::web::makeResult (saved, "Failed to save setting");
}

juce::var loadSetting (const juce::String& settingsName, const Arguments& args)
{
    juce::var value;
    if (args.isEmpty() || ! vorn::web::loadSetting (settingsName, args[0].toString(), value))
        return vorn::web::makeResult (false, "Setting not found");

    auto result = vorn::web::makeResult (true, {});
    if (auto* object = result.getDynamicObject())
        object->setProperty ("value", value);
    return result;
}

PublishedScale::Snapshot setScale (OlvantoAudioProcessor& processor, const Arguments& args)
{
    if (args.size() >= 2)
        processor.setScale (toIntSaturating (args[0]), toIntSaturating (args[1]));
    // Read after the change, so the page gets the values the processor settled on. With fewer than
    // two arguments this is simply the current scale.
    return processor.publishedScale.load();
}

juce::var forwardKeyEvent (const Arguments& args, const KeyForwarder& forward)
{
    if (args.size() >= 2 && forward != nullptr)
        forward (args[0].toString(), args[1].toString().equalsIgnoreCase ("down"));
    return true;
}

juce::var newGroove (OlvantoAudioProcessor& processor)
{
    // A flag, not a count: two requests made before it is cleared ask for one groove.
    processor.newGrooveRequested.exchange (true);
    return true;
}
} // namespace NativeFunctions
