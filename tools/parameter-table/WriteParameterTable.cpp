// Writes the parameter table as JSON, for the page's tests and their stand-in of the plug-in's side, so
// they take the IDs, ranges, kinds and defaults from the same table as the plug-in.
#include "processor/parameters/ParameterTable.h"

#include <cstddef>
#include <cstdio>

namespace
{
const char* kindName (ParameterKind kind)
{
    switch (kind)
    {
        case ParameterKind::floating: return "float";
        case ParameterKind::integer: return "int";
        case ParameterKind::toggle: return "bool";
        case ParameterKind::choice: return "choice";
        case ParameterKind::modelChoice: return "modelChoice";
    }
    return "";
}

const char* choicesName (ParameterChoices choices)
{
    switch (choices)
    {
        case ParameterChoices::none: return "";
        case ParameterChoices::models: return "models";
        case ParameterChoices::drumKits: return "drumKits";
        case ParameterChoices::noteNames: return "noteNames";
        case ParameterChoices::exportBars: return "exportBars";
        case ParameterChoices::scaleModes: return "scaleModes";
        case ParameterChoices::learnModes: return "learnModes";
        case ParameterChoices::pitchClasses: return "pitchClasses";
        case ParameterChoices::scales: return "scales";
    }
    return "";
}

const char* relayName (RelayKind relay)
{
    switch (relay)
    {
        case RelayKind::none: return "none";
        case RelayKind::slider: return "slider";
        case RelayKind::toggle: return "toggle";
        case RelayKind::comboBox: return "comboBox";
    }
    return "";
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: write-parameter-table <output.json>\n");
        return 2;
    }
    auto* out = std::fopen (argv[1], "w");
    if (out == nullptr)
    {
        std::fprintf (stderr, "write-parameter-table: cannot write %s\n", argv[1]);
        return 1;
    }
    // The IDs and names are plain ASCII without quotes or backslashes, so they need no escaping; six digits
    // give back the table's own decimals, as the float written in the table.
    std::fprintf (out, "[\n");
    for (std::size_t i = 0; i < ParameterTable::all.size(); ++i)
    {
        const auto& spec = *ParameterTable::all[i];
        std::fprintf (out,
                      "  {\"id\": \"%s\", \"name\": \"%s\", \"kind\": \"%s\", \"min\": %g, \"max\": %g, "
                      "\"step\": %g, \"default\": %g, \"choices\": \"%s\", \"percent\": %s, "
                      "\"relay\": \"%s\", \"relayIndex\": %d}%s\n",
                      spec.id, spec.name, kindName (spec.kind), (double) spec.min, (double) spec.max,
                      (double) spec.step, (double) spec.defaultValue, choicesName (spec.choices),
                      spec.text == ParameterValueText::percent ? "true" : "false", relayName (spec.relay),
                      spec.relay == RelayKind::none ? -1 : spec.relayIndex,
                      i + 1 < ParameterTable::all.size() ? "," : "");
    }
    std::fprintf (out, "]\n");
    return std::fclose (out) == 0 ? 0 : 1;
}
