#include "tools/host/HostedParameters.h"

#include "processor/models/DrumKit.h"
#include "processor/parameters/ParameterTable.h"
#include "processor/scales/Scales.h"

#include <cmath>

namespace olvanto::host
{
namespace
{
/** One parameter as this host addresses it: ID, the name the plug-in shows and its plain range. A host
    sees only indices (VST2) or numbers (VST3) and normalised values, so the range comes from here. */
struct KnownParameter
{
    const char* id;
    const char* name;
    // The plain value at normalised 0; the end below is the one at normalised 1.
    double start;
    double end;
    // When set, setPlainParameter refuses fractions and getPlainParameter rounds to the nearest
    // whole number.
    bool stepped;
};

/** A parameter of the plug-in's table as this host addresses it; a negative end marks the model choice, whose
    count is the installation's. */
constexpr KnownParameter knownParameterOf (const ParameterSpec& spec)
{
    double end = spec.max;
    if (spec.choices == ParameterChoices::models)
        end = -1;
    else if (spec.choices == ParameterChoices::drumKits)
        end = (double) drumKitTable.size() - 1;
    else if (spec.choices == ParameterChoices::scales)
        end = customScaleIndex;
    return { spec.id, spec.name, spec.min, end, spec.kind != ParameterKind::floating };
}

// In the plug-in's parameter order.
constexpr auto knownParameters = []
{
    std::array<KnownParameter, ParameterTable::all.size()> known {};
    for (std::size_t i = 0; i < known.size(); ++i)
        known[i] = knownParameterOf (*ParameterTable::all[i]);
    return known;
}();
constexpr int numKnownParameters = (int) knownParameters.size();
constexpr int modelIndex = 0;

// The framework's VST2 wrapper hands a host at most this many bytes of a value's text.
constexpr int vst2TextBytes = 24;
// Probes of the VST2 model parameter: enough to meet every choice of up to a thousand models.
constexpr int vst2ModelProbes = 2048;

bool isVst2 (const juce::AudioPluginInstance& plugin)
{
    return plugin.getPluginDescription().pluginFormatName == "VST";
}

// Drops whole characters from the end until the UTF-8 text fits, so a multi-byte character is
// never split: 23 ASCII letters and an "é" make 25 bytes and come back as the 23 letters. Spaces
// left at the cut are trimmed as well; a text that already fits is returned unchanged.
juce::String cutToVst2Text (juce::String text)
{
    while (text.getNumBytesAsUTF8() > (size_t) vst2TextBytes)
        text = text.dropLastCharacters (1).trimEnd();
    return text;
}

/** A choice as shown, with a normalised value that selects it. */
struct ShownChoice
{
    juce::String text;
    float value;
};

// Lists the choices in the order of their normalised values. A plug-in that reports its step count
// is asked for the text of each step and its parameter stays where it is; otherwise the parameter
// is swept through its range.
std::vector<ShownChoice> shownModelChoices (juce::AudioPluginInstance& plugin)
{
    auto* model = plugin.getParameters()[modelIndex];
    std::vector<ShownChoice> choices;

    // The framework's default step count means that the plug-in named no number of steps, so it
    // cannot be used to count choices.
    const int steps = model->getNumSteps();
    if (! isVst2 (plugin) && steps != juce::AudioProcessor::getDefaultNumParameterSteps())
    {
        for (int i = 0; i < steps; ++i)
        {
            // Spreads the steps evenly from 0 to 1: five steps give 0, 0.25, 0.5, 0.75 and 1. A
            // single step takes 0, which avoids dividing by zero.
            const float value = steps > 1 ? (float) i / (float) (steps - 1) : 0.0f;
            choices.push_back ({ model->getText (value, 1024), value });
        }
        return choices;
    }

    // A VST2 host learns a value's text only by setting it; each run of one text is one choice, selected
    // safely by the middle of its run.
    const float original = model->getValue();
    juce::String runText;
    float runStart = 0.0f, runEnd = 0.0f;
    // The bound is inclusive, so both 0 and 1 are probed.
    for (int k = 0; k <= vst2ModelProbes; ++k)
    {
        const float value = (float) k / (float) vst2ModelProbes;
        model->setValue (value);
        const auto text = model->getCurrentValueAsText();
        if (k > 0 && text == runText)
        {
            runEnd = value;
            continue;
        }
        // A new text closes the run before it. If probes 0 to 1023 showed one text, that choice
        // gets (0 + 1023/2048) / 2, about 0.25, far from the edge where rounding could pick its
        // neighbour.
        if (k > 0)
            choices.push_back ({ runText, (runStart + runEnd) / 2.0f });
        runText = text;
        runStart = runEnd = value;
    }
    // No change of text follows the last run, so it is closed here.
    choices.push_back ({ runText, (runStart + runEnd) / 2.0f });
    // The probing moved the live parameter; without this the plug-in would be left on its last
    // choice.
    model->setValue (original);
    return choices;
}

// Compares IDs exactly, case included, and answers the row, which is also the plug-in's parameter
// index.
int findKnownParameter (const juce::String& id)
{
    for (int i = 0; i < numKnownParameters; ++i)
        if (id == knownParameters[i].id)
            return i;
    return -1;
}

// Writes whole numbers without a decimal point for the error messages: 127.0 becomes "127", while
// 0.5 stays a fraction. The bound of 1e15 keeps the cast within 64 bits; infinities and NaN take
// the last line.
juce::String plainText (double value)
{
    if (std::isfinite (value) && value == std::floor (value) && std::abs (value) < 1e15)
        return juce::String ((juce::int64) value);
    return juce::String (value);
}
} // namespace

// Extra parameters after the known ones are accepted and not looked at; a missing, renamed or
// moved one among the known is refused, as the indices would then address the wrong parameter.
bool hasKnownParameterLayout (juce::AudioPluginInstance& plugin, juce::String& error)
{
    const auto& params = plugin.getParameters();
    if (params.size() < numKnownParameters)
    {
        error = "the plug-in has " + juce::String (params.size()) + " parameters, not the "
                + juce::String (numKnownParameters) + " this host knows";
        return false;
    }
    for (int i = 0; i < numKnownParameters; ++i)
    {
        if (params[i]->getName (100) != knownParameters[i].name)
        {
            error = "the plug-in's parameter " + juce::String (i) + " is \"" + params[i]->getName (100) + "\", not \""
                    + knownParameters[i].name + "\"";
            return false;
        }
    }
    return true;
}

juce::StringArray modelChoicesOf (juce::AudioPluginInstance& plugin)
{
    juce::StringArray names;
    for (const auto& choice : shownModelChoices (plugin))
        names.add (choice.text);
    return names;
}

// A choice that shows the full name wins over cut matches. For VST2 a name longer than 24 bytes is
// compared in its cut form, and it is accepted only if exactly one choice shows that form.
bool selectModelByName (juce::AudioPluginInstance& plugin, const juce::String& name, juce::String& error)
{
    if (! hasKnownParameterLayout (plugin, error))
        return false;

    const auto choices = shownModelChoices (plugin);
    // This pointer and those in cut point into choices, which must not change while they are in
    // use.
    const ShownChoice* exact = nullptr;
    std::vector<const ShownChoice*> cut;
    for (const auto& choice : choices)
    {
        if (choice.text == name)
            exact = &choice;
        else if (isVst2 (plugin) && choice.text == cutToVst2Text (name))
            cut.push_back (&choice);
    }

    const ShownChoice* chosen = exact;
    if (chosen == nullptr && cut.size() == 1)
        chosen = cut.front();

    // With no models the single choice is a placeholder, not a model.
    const bool noModels = choices.size() == 1 && choices.front().text == "No models";
    // The placeholder is refused even when the caller asks for it by its own text.
    if (chosen == nullptr || noModels)
    {
        juce::StringArray names;
        for (const auto& choice : choices)
            names.add ("\"" + choice.text + "\"");
        if (noModels)
            error = "unknown model \"" + name + "\": the plug-in has no models";
        else if (cut.size() > 1)
            error = "model name \"" + name + "\" is ambiguous in this format; the models are "
                    + names.joinIntoString (", ");
        else
            error = "unknown model \"" + name + "\"; the models are " + names.joinIntoString (", ");
        return false;
    }

    plugin.getParameters()[modelIndex]->setValue (chosen->value);
    return true;
}

// Checks the ID, the layout, the range and the step in that order, and sets the parameter only
// when all of them hold.
bool setPlainParameter (juce::AudioPluginInstance& plugin, const juce::String& id, double plainValue,
                        juce::String& error)
{
    const int index = findKnownParameter (id);
    if (index < 0)
    {
        error = "unknown parameter \"" + id + "\"";
        return false;
    }
    if (! hasKnownParameterLayout (plugin, error))
        return false;

    const auto& known = knownParameters[index];
    auto* parameter = plugin.getParameters()[index];
    double end = known.end;
    // The plain value of the model is its index, so five choices allow 0 to 4. The lower limit
    // keeps the range at 0..0 if the list is empty.
    if (index == modelIndex)
        end = juce::jmax (0.0, (double) shownModelChoices (plugin).size() - 1.0);

    // NaN would pass both comparisons, hence the separate test for finite values.
    if (! std::isfinite (plainValue) || plainValue < known.start || plainValue > end)
    {
        error = "value " + plainText (plainValue) + " of \"" + id + "\" is outside " + plainText (known.start) + ".."
                + plainText (end);
        return false;
    }
    if (known.stepped && plainValue != std::floor (plainValue))
    {
        error = "value " + plainText (plainValue) + " of \"" + id + "\" is not a whole number";
        return false;
    }

    // For "lock", with the range -1..1, a plain 0 becomes (0 + 1) / 2 = 0.5. A model list with one
    // choice has an empty range and gives 0 instead of a division by zero.
    const double normalised = end > known.start ? (plainValue - known.start) / (end - known.start) : 0.0;
    parameter->setValue ((float) normalised);
    return true;
}

int knownParameterIndex (const juce::String& id)
{
    return findKnownParameter (id);
}

// Leaves plainValue untouched when it answers false. Reading the model of a VST2 plug-in also
// sweeps that parameter, because its range has to be found first.
bool getPlainParameter (juce::AudioPluginInstance& plugin, const juce::String& id, double& plainValue,
                        juce::String& error)
{
    const int index = findKnownParameter (id);
    if (index < 0)
    {
        error = "unknown parameter \"" + id + "\"";
        return false;
    }
    if (! hasKnownParameterLayout (plugin, error))
        return false;

    const auto& known = knownParameters[index];
    const double end = index == modelIndex ? juce::jmax (0.0, (double) shownModelChoices (plugin).size() - 1.0)
                                           : known.end;
    // For "minduration", with the range 1..16, a normalised 0.2 gives 1 + 0.2 * 15 = 4.
    plainValue = known.start + (double) plugin.getParameters()[index]->getValue() * (end - known.start);
    // A stepped value travels as a fraction of its range: the nearest step is the one the plug-in holds.
    if (known.stepped)
        plainValue = std::round (plainValue);
    return true;
}
} // namespace olvanto::host
