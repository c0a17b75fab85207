/*
 * Keeps the ID strings in one place, so the code that registers a parameter and the code that
 * finds it use the same spelling. The string is the key, not the constant's name: changing it
 * renames the parameter for hosts and saved state. A new ID takes effect once
 * createParameterLayout registers it, and CachedParameters needs its own field and lookup for it.
 */
#pragma once

/** The parameter IDs, shared by the processor, the control-change map, the saved state and the page. */
namespace ParameterIds
{
// The value is an index into the names built from modelList, in that order.
inline constexpr const char* model = "model";
inline constexpr const char* velocitylo = "velocitylo";
inline constexpr const char* velocitymid = "velocitymid";
inline constexpr const char* velocityhi = "velocityhi";
inline constexpr const char* continuity = "continuity";
inline constexpr const char* minduration = "minduration";
inline constexpr const char* maxduration = "maxduration";
// Shown to the user as "Chaos".
inline constexpr const char* temperature = "temperature";
// Shown to the user as "Focus".
inline constexpr const char* topp = "topp";
inline constexpr const char* variation = "variation";
inline constexpr const char* barboundary = "barboundary";
inline constexpr const char* keepbars = "keepbars";
inline constexpr const char* drumkit = "drumkit";
inline constexpr const char* lock = "lock";
inline constexpr const char* repeat = "repeat";
inline constexpr const char* minnote = "minnote";
inline constexpr const char* maxnote = "maxnote";
inline constexpr const char* density = "density";
/** Prefix of the six input-class thresholds: "minvel" + drumClassIds[i]. */
inline constexpr const char* minvelPrefix = "minvel";
/** Prefix of the eleven lane notes: "note" + drumLaneIds[i]. */
inline constexpr const char* notePrefix = "note";
// Shown to the user as "Voices".
inline constexpr const char* maxpoly = "maxpoly";
inline constexpr const char* inversion = "inversion";
inline constexpr const char* chordhold = "chordhold";
inline constexpr const char* norest = "norest";
inline constexpr const char* fourfloor = "fourfloor";
inline constexpr const char* fourstyle = "fourstyle";
inline constexpr const char* acidstyle = "acidstyle";
inline constexpr const char* playeverybar = "playeverybar";
inline constexpr const char* shiftbar = "shiftbar";
// The value is an index into exportBarsChoices, not a number of bars.
inline constexpr const char* exportbars = "exportbars";
inline constexpr const char* scalemode = "scalemode";
inline constexpr const char* learnchannel = "learnchannel";
inline constexpr const char* learnmode = "learnmode";
inline constexpr const char* scaleroot = "scaleroot";
inline constexpr const char* scale = "scale";
} // namespace ParameterIds
