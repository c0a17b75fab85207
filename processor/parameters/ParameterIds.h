/*
 * Gives the ID strings of the parameter table short names for code that looks parameters up by ID.
 * Each whole ID is a pointer copied from its table entry at compile time, so a changed ID string
 * in the table reaches the users of these names without an edit here. If a table entry is renamed
 * or removed, the build stops at its line.
 */
#pragma once

#include "processor/parameters/ParameterTable.h"

/** The parameter IDs, shared by the processor, the control-change map, the saved state and the page. They are
    the table's own strings. */
namespace ParameterIds
{
// Being constexpr, these need table entries that are themselves constant expressions.
inline constexpr const char* model = ParameterTable::model.id;
inline constexpr const char* velocitylo = ParameterTable::velocitylo.id;
inline constexpr const char* velocitymid = ParameterTable::velocitymid.id;
inline constexpr const char* velocityhi = ParameterTable::velocityhi.id;
// A literal with a typing error would still compile: getParameter would answer null, bindCc would
// store that, and applyMidiCcMap would skip the controller (20 for this ID) without a message. A
// misspelt constant does not compile.
inline constexpr const char* continuity = ParameterTable::continuity.id;
inline constexpr const char* minduration = ParameterTable::minduration.id;
inline constexpr const char* maxduration = ParameterTable::maxduration.id;
inline constexpr const char* temperature = ParameterTable::temperature.id;
inline constexpr const char* topp = ParameterTable::topp.id;
inline constexpr const char* variation = ParameterTable::variation.id;
inline constexpr const char* barboundary = ParameterTable::barboundary.id;
inline constexpr const char* keepbars = ParameterTable::keepbars.id;
inline constexpr const char* drumkit = ParameterTable::drumkit.id;
inline constexpr const char* lock = ParameterTable::lock.id;
inline constexpr const char* repeat = ParameterTable::repeat.id;
inline constexpr const char* minnote = ParameterTable::minnote.id;
inline constexpr const char* maxnote = ParameterTable::maxnote.id;
inline constexpr const char* density = ParameterTable::density.id;
/** Prefix of the six input-class thresholds: "minvel" + drumClassIds[i]. */
inline constexpr const char* minvelPrefix = "minvel";
/** Prefix of the eleven lane notes: "note" + drumLaneIds[i]. */
inline constexpr const char* notePrefix = "note";
// Complete IDs again, ready for a lookup, unlike the two prefixes above, which first need a class
// or lane id appended.
inline constexpr const char* maxpoly = ParameterTable::maxpoly.id;
inline constexpr const char* inversion = ParameterTable::inversion.id;
inline constexpr const char* chordhold = ParameterTable::chordhold.id;
inline constexpr const char* norest = ParameterTable::norest.id;
inline constexpr const char* fourfloor = ParameterTable::fourfloor.id;
inline constexpr const char* fourstyle = ParameterTable::fourstyle.id;
inline constexpr const char* acidstyle = ParameterTable::acidstyle.id;
inline constexpr const char* playeverybar = ParameterTable::playeverybar.id;
inline constexpr const char* shiftbar = ParameterTable::shiftbar.id;
inline constexpr const char* exportbars = ParameterTable::exportbars.id;
inline constexpr const char* scalemode = ParameterTable::scalemode.id;
inline constexpr const char* learnchannel = ParameterTable::learnchannel.id;
inline constexpr const char* learnmode = ParameterTable::learnmode.id;
inline constexpr const char* scaleroot = ParameterTable::scaleroot.id;
inline constexpr const char* scale = ParameterTable::scale.id;
} // namespace ParameterIds
