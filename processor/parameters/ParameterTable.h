/*
 * Holds the parameter definitions as compile-time constants and gathers pointers to them in
 * arrays: one in host order for the whole set, and two in drum order for the thresholds and the
 * lane notes. Two orders run side by side: an entry's place in the full array fixes its host
 * index, while its relay kind and relay index fix its slot among the page's controls. The
 * constexpr functions derive the relay ID lists from the full array, and the assertions at the end
 * stop the build when the slots of a kind do not run from 0 without gaps or duplicates. Nothing
 * here changes at run time.
 */
#pragma once

#include "processor/parameters/ParameterSpec.h"

#include <array>
#include <cstddef>

/** Every parameter once: the layout, the cached pointers, the editor's relays and the page's tests are
    built from these entries, so their IDs, ranges and kinds cannot drift apart. */
namespace ParameterTable
{
using Kind = ParameterKind;
using Choices = ParameterChoices;
using Text = ParameterValueText;
using Relay = RelayKind;

// clang-format off
//                                 ID               name                kind            min    max    step   default choices                 text           relay          relay index
inline constexpr ParameterSpec model        { "model",        "Model",            Kind::modelChoice, 0,  0,     0,     0,     Choices::models,       Text::plain,   Relay::comboBox, 0 };
inline constexpr ParameterSpec velocitylo   { "velocitylo",   "Velocity Low",     Kind::integer,  0,     127,   1,     64,    Choices::none,         Text::plain,   Relay::slider,   0 };
inline constexpr ParameterSpec velocitymid  { "velocitymid",  "Velocity Mid",     Kind::integer,  0,     127,   1,     100,   Choices::none,         Text::plain,   Relay::slider,   1 };
inline constexpr ParameterSpec velocityhi   { "velocityhi",   "Velocity High",    Kind::integer,  0,     127,   1,     127,   Choices::none,         Text::plain,   Relay::slider,   2 };
// A step of 0 leaves the value continuous, so only its text is rounded: the default 0.9 reads
// "90%", and typing "45" gives 0.45.
inline constexpr ParameterSpec continuity   { "continuity",   "Continuity",       Kind::floating, 0.0f,  1.0f,  0,     0.9f,  Choices::none,         Text::percent, Relay::slider,   3 };
// Starts at 1, so a duration of 0 cannot be set. With the default of 16 for maxduration, the pair
// begins by spanning the whole range.
inline constexpr ParameterSpec minduration  { "minduration",  "Duration Min",     Kind::integer,  1,     16,    1,     1,     Choices::none,         Text::plain,   Relay::slider,   4 };
inline constexpr ParameterSpec maxduration  { "maxduration",  "Duration Max",     Kind::integer,  1,     16,    1,     16,    Choices::none,         Text::plain,   Relay::slider,   5 };
// The ID, not the host name "Chaos", is what code looks the parameter up by, so the two can
// differ. Values snap to steps of 0.01 counted from 0.1: 1.234 becomes 1.23. The value cannot
// reach 0.
inline constexpr ParameterSpec temperature  { "temperature",  "Chaos",            Kind::floating, 0.1f,  2.0f,  0.01f, 1.0f,  Choices::none,         Text::plain,   Relay::slider,   6 };
inline constexpr ParameterSpec topp         { "topp",         "Focus",            Kind::floating, 0.1f,  1.0f,  0.01f, 1.0f,  Choices::none,         Text::plain,   Relay::slider,   7 };
inline constexpr ParameterSpec variation    { "variation",    "Variation",        Kind::floating, 0.0f,  1.0f,  0,     0.3f,  Choices::none,         Text::percent, Relay::slider,   8 };
// Relay indices count within one kind and need not follow host order: this is the first toggle in
// the full array but takes slot 3, because norest, fourfloor and acidstyle hold 0 to 2.
inline constexpr ParameterSpec barboundary  { "barboundary",  "Bar Boundary",     Kind::toggle,   0,     1,     1,     1,     Choices::none,         Text::plain,   Relay::toggle,   3 };
inline constexpr ParameterSpec keepbars     { "keepbars",     "Keep Bars",        Kind::toggle,   0,     1,     1,     0,     Choices::none,         Text::plain,   Relay::toggle,   4 };
// The 0..0 range is not the real one: the names come from a list built at run time, so the last
// valid index is not known here.
inline constexpr ParameterSpec drumkit      { "drumkit",      "Kit",              Kind::choice,   0,     0,     1,     0,     Choices::drumKits,     Text::plain,   Relay::comboBox, 4 };
// Runs both ways from a neutral default: 0 is the middle of -1..1, and the 0.01 step gives 201
// settings.
inline constexpr ParameterSpec lock         { "lock",         "Lock",             Kind::floating, -1.0f, 1.0f,  0.01f, 0.0f,  Choices::none,         Text::plain,   Relay::slider,   9 };
inline constexpr ParameterSpec repeat       { "repeat",       "Repeat",           Kind::floating, -1.0f, 1.0f,  0.01f, 0.0f,  Choices::none,         Text::plain,   Relay::slider,   10 };
// A choice by kind, but bound through a slider relay, since the page control is picked separately
// from the kind. The index is the MIDI note itself: 48 is named "C2", because 48 / 12 - 2 = 2.
inline constexpr ParameterSpec minnote      { "minnote",      "Note Range Min",   Kind::choice,   0,     127,   1,     48,    Choices::noteNames,    Text::plain,   Relay::slider,   12 };
inline constexpr ParameterSpec maxnote      { "maxnote",      "Note Range Max",   Kind::choice,   0,     127,   1,     72,    Choices::noteNames,    Text::plain,   Relay::slider,   13 };
// Slot 11 lies before those of minnote and maxnote, which are declared above it. Moving an entry
// in host order does not call for renumbering its relay.
inline constexpr ParameterSpec density      { "density",      "Density",          Kind::floating, 0.0f,  1.0f,  0,     1.0f,  Choices::none,         Text::percent, Relay::slider,   11 };
// The input-class thresholds, in input drum class order.
inline constexpr ParameterSpec minvelbd     { "minvelbd",     "BD Threshold",     Kind::integer,  0,     127,   1,     0,     Choices::none,         Text::plain,   Relay::slider,   14 };
// The six thresholds take slider slots 14 to 19 in the same order as the minvel array. Each
// defaults to 0, the bottom of the velocity range.
inline constexpr ParameterSpec minvelsd     { "minvelsd",     "SD Threshold",     Kind::integer,  0,     127,   1,     0,     Choices::none,         Text::plain,   Relay::slider,   15 };
inline constexpr ParameterSpec minvelch     { "minvelch",     "CH Threshold",     Kind::integer,  0,     127,   1,     0,     Choices::none,         Text::plain,   Relay::slider,   16 };
inline constexpr ParameterSpec minveloh     { "minveloh",     "OH Threshold",     Kind::integer,  0,     127,   1,     0,     Choices::none,         Text::plain,   Relay::slider,   17 };
inline constexpr ParameterSpec minvelpc1    { "minvelpc1",    "PC1 Threshold",    Kind::integer,  0,     127,   1,     0,     Choices::none,         Text::plain,   Relay::slider,   18 };
inline constexpr ParameterSpec minvelpc2    { "minvelpc2",    "PC2 Threshold",    Kind::integer,  0,     127,   1,     0,     Choices::none,         Text::plain,   Relay::slider,   19 };
// The lane notes, in drum lane order, defaulting to the General MIDI notes of their instruments.
inline constexpr ParameterSpec notebd       { "notebd",       "BD Note",          Kind::integer,  0,     127,   1,     36,    Choices::none,         Text::plain,   Relay::slider,   20 };
// Each lane has the full MIDI range to itself, so two lanes can be set to the same note.
inline constexpr ParameterSpec notesd       { "notesd",       "SD Note",          Kind::integer,  0,     127,   1,     38,    Choices::none,         Text::plain,   Relay::slider,   21 };
inline constexpr ParameterSpec notech       { "notech",       "CH Note",          Kind::integer,  0,     127,   1,     42,    Choices::none,         Text::plain,   Relay::slider,   22 };
inline constexpr ParameterSpec noteoh       { "noteoh",       "OH Note",          Kind::integer,  0,     127,   1,     46,    Choices::none,         Text::plain,   Relay::slider,   23 };
inline constexpr ParameterSpec notelt       { "notelt",       "LT Note",          Kind::integer,  0,     127,   1,     43,    Choices::none,         Text::plain,   Relay::slider,   24 };
inline constexpr ParameterSpec notemt       { "notemt",       "MT Note",          Kind::integer,  0,     127,   1,     47,    Choices::none,         Text::plain,   Relay::slider,   25 };
inline constexpr ParameterSpec noteht       { "noteht",       "HT Note",          Kind::integer,  0,     127,   1,     50,    Choices::none,         Text::plain,   Relay::slider,   26 };
// The defaults follow lane order, not pitch: 37 comes after 50 here. Sorting the entries by note
// would break the match with the lanes.
inline constexpr ParameterSpec noters       { "noters",       "RS Note",          Kind::integer,  0,     127,   1,     37,    Choices::none,         Text::plain,   Relay::slider,   27 };
inline constexpr ParameterSpec notecp       { "notecp",       "CP Note",          Kind::integer,  0,     127,   1,     39,    Choices::none,         Text::plain,   Relay::slider,   28 };
inline constexpr ParameterSpec notecb       { "notecb",       "CB Note",          Kind::integer,  0,     127,   1,     56,    Choices::none,         Text::plain,   Relay::slider,   29 };
inline constexpr ParameterSpec notecy       { "notecy",       "CY Note",          Kind::integer,  0,     127,   1,     49,    Choices::none,         Text::plain,   Relay::slider,   30 };
// The lower bound of 1 means at least one voice, which is also the default.
inline constexpr ParameterSpec maxpoly      { "maxpoly",      "Voices",           Kind::integer,  1,     10,    1,     1,     Choices::none,         Text::plain,   Relay::slider,   31 };
inline constexpr ParameterSpec inversion    { "inversion",    "Inversion",        Kind::integer,  0,     3,     1,     0,     Choices::none,         Text::plain,   Relay::slider,   32 };
inline constexpr ParameterSpec chordhold    { "chordhold",    "Hold",             Kind::toggle,   0,     1,     1,     1,     Choices::none,         Text::plain,   Relay::toggle,   5 };
inline constexpr ParameterSpec norest       { "norest",       "No Rest",          Kind::toggle,   0,     1,     1,     0,     Choices::none,         Text::plain,   Relay::toggle,   0 };
inline constexpr ParameterSpec fourfloor    { "fourfloor",    "Force 4/4",        Kind::toggle,   0,     1,     1,     0,     Choices::none,         Text::plain,   Relay::toggle,   1 };
// Without a relay the index is only a filler: it shares 0 with scaleroot and scale, and does not
// clash with norest, which holds slot 0 of the toggles.
inline constexpr ParameterSpec fourstyle    { "fourstyle",    "4/4 Style",        Kind::toggle,   0,     1,     1,     0,     Choices::none,         Text::plain,   Relay::none,     0 };
inline constexpr ParameterSpec acidstyle    { "acidstyle",    "Acid",             Kind::toggle,   0,     1,     1,     0,     Choices::none,         Text::plain,   Relay::toggle,   2 };
inline constexpr ParameterSpec playeverybar { "playeverybar", "Every Bar",        Kind::integer,  1,     8,     1,     1,     Choices::none,         Text::plain,   Relay::slider,   33 };
inline constexpr ParameterSpec shiftbar     { "shiftbar",     "Bar Offset",       Kind::integer,  0,     8,     1,     0,     Choices::none,         Text::plain,   Relay::slider,   34 };
// The default is an index, not a number of bars: index 2 of "1", "2", "4", "8", "16" selects 4
// bars.
inline constexpr ParameterSpec exportbars   { "exportbars",   "Export Bars",      Kind::choice,   0,     4,     1,     2,     Choices::exportBars,   Text::plain,   Relay::comboBox, 1 };
// The range 0..3 must match the ScaleMode constants, which the engine compares with the plain
// value. The default 0 is Select.
inline constexpr ParameterSpec scalemode    { "scalemode",    "Scale Mode",       Kind::choice,   0,     3,     1,     0,     Choices::scaleModes,   Text::plain,   Relay::comboBox, 2 };
// Counted 1..16 like juce::MidiMessage::getChannel(), so learning compares the two directly; a
// range from 0 would listen one channel off.
inline constexpr ParameterSpec learnchannel { "learnchannel", "Learn Channel",    Kind::integer,  1,     16,    1,     16,    Choices::none,         Text::plain,   Relay::slider,   35 };
inline constexpr ParameterSpec learnmode    { "learnmode",    "Learn Mode",       Kind::choice,   0,     1,     1,     0,     Choices::learnModes,   Text::plain,   Relay::comboBox, 3 };
// Has no page relay, yet its changes still reach the processor through a ParameterListener, as do
// those of scale. The index is the pitch class, 0 for C.
inline constexpr ParameterSpec scaleroot    { "scaleroot",    "Scale Root",       Kind::choice,   0,     11,    1,     0,     Choices::pitchClasses, Text::plain,   Relay::none,     0 };
inline constexpr ParameterSpec scale        { "scale",        "Scale",            Kind::choice,   0,     0,     1,     0,     Choices::scales,       Text::plain,   Relay::none,     0 };
// clang-format on

inline constexpr std::array<const ParameterSpec*, 6> minvel { &minvelbd, &minvelsd,  &minvelch,
                                                              &minveloh, &minvelpc1, &minvelpc2 };
// The position is the drum lane, and the slider slots 20 to 30 run in the same order. With too few
// pointers for the declared size, the last elements would be null without a compile error from
// this array.
inline constexpr std::array<const ParameterSpec*, 11> note { &notebd, &notesd, &notech, &noteoh, &notelt, &notemt,
                                                             &noteht, &noters, &notecp, &notecb, &notecy };

/** The layout's order: the saved state and the host's parameter indices follow it. */
inline constexpr std::array<const ParameterSpec*, 50> all {
    &model,     &velocitylo, &velocitymid,  &velocityhi, &continuity, &minduration, &maxduration,  &temperature,
    &topp,      &variation,  &barboundary,  &keepbars,   &drumkit,    &lock,        &repeat,       &minnote,
    &maxnote,   &density,    &minvelbd,     &minvelsd,   &minvelch,   &minveloh,    &minvelpc1,    &minvelpc2,
    &notebd,    &notesd,     &notech,       &noteoh,     &notelt,     &notemt,      &noteht,       &noters,
    &notecp,    &notecb,     &notecy,       &maxpoly,    &inversion,  &chordhold,   &norest,       &fourfloor,
    &fourstyle, &acidstyle,  &playeverybar, &shiftbar,   &exportbars, &scalemode,   &learnchannel, &learnmode,
    &scaleroot, &scale
};

/** How many entries the page binds through relays of a kind. */
constexpr std::size_t countRelays (RelayKind kind)
{
    std::size_t count = 0;
    // The array's size is written by hand, so a missing pointer would leave a null at its end.
    // Reading through it while the assertions below are evaluated stops the build.
    for (const auto* spec : all)
        if (spec->relay == kind)
            ++count;
    return count;
}

/** The IDs of the relays of a kind, in relay order. */
template <RelayKind kind>
constexpr std::array<const char*, countRelays (kind)> relayParameterIds()
{
    // The size comes from the count, so adding a relay entry lengthens the list by itself. The
    // slots start as null and are filled by index below.
    std::array<const char*, countRelays (kind)> ids {};
    // Entries are met in host order but stored by relay index: the combo boxes arrive as model,
    // drumkit, exportbars, scalemode, learnmode and end up with drumkit last, in slot 4. The write
    // has no bounds check of its own and relies on the assertions below.
    for (const auto* spec : all)
        if (spec->relay == kind)
            ids[(std::size_t) spec->relayIndex] = spec->id;
    return ids;
}

/** True when every relay slot of a kind is taken exactly once. */
constexpr bool relayOrderIsComplete (RelayKind kind)
{
    const auto count = countRelays (kind);
    // Checking only slots below the count is enough: with as many entries as slots and exactly one
    // entry in each, no entry is left over with an index beyond the end. A kind without entries
    // passes.
    for (std::size_t slot = 0; slot < count; ++slot)
    {
        // Counts holders instead of stopping at the first, so both mistakes show: two sliders
        // numbered 7 give 2, and the slot left empty gives 0. An entry listed twice in the full
        // array also gives 2.
        std::size_t holders = 0;
        for (const auto* spec : all)
            if (spec->relay == kind && (std::size_t) spec->relayIndex == slot)
                ++holders;
        if (holders != 1)
            return false;
    }
    return true;
}

// Checked wherever the header is included, so a wrong index fails the build before an ID list can
// hold a null or bind a control to the wrong parameter.
static_assert (relayOrderIsComplete (RelayKind::slider));
static_assert (relayOrderIsComplete (RelayKind::toggle));
// RelayKind::none is left out on purpose: its three entries all carry index 0, so the check would
// fail for it.
static_assert (relayOrderIsComplete (RelayKind::comboBox));
} // namespace ParameterTable
