#pragma once

/** What a parameter holds. */
enum class ParameterKind
{
    floating,   ///< a float range
    integer,    ///< a whole-number range
    toggle,     ///< on or off
    choice,     ///< one of a list of names
    modelChoice ///< one of the installed models, shown with the model's own text
};

/** Where a choice parameter's names come from (they are built at run time). */
enum class ParameterChoices
{
    none,
    models,
    drumKits,
    noteNames,
    exportBars,
    scaleModes,
    learnModes,
    pitchClasses,
    scales
};

/** How a float parameter's value is shown to the host. */
enum class ParameterValueText
{
    plain,
    percent ///< 0..1 shown and typed as 0..100 %
};

/** The page control that binds a parameter, by the kind of relay it talks through. */
enum class RelayKind
{
    none,
    slider,
    toggle,
    comboBox
};

/** One parameter: its ID, host name, kind, range and default, and how the page binds it. A step of 0 is a
    continuous float range. A toggle's default is 0 or 1; a choice's range is its index range where its list
    is fixed (0..0 where the list comes from the models, kits or scales) and its default is an index. */
struct ParameterSpec
{
    const char* id;
    const char* name;
    ParameterKind kind;
    float min;
    float max;
    float step;
    float defaultValue;
    ParameterChoices choices;
    ParameterValueText text;
    RelayKind relay;
    int relayIndex; ///< position among the relays of its kind
};
