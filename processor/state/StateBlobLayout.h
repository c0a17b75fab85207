#pragma once

#include <cstddef>
#include <cstdint>

/** The layout of the plug-in's saved state, the one place that names it for everything that writes or reads
    such a blob: the processor, the headless host, the fuzz seeds and the tests. Plain constants without the
    framework, so that every one of them can include it.

    A blob is the framework's XML-in-binary: the four bytes of magic, the length of the text in bytes as a
    32-bit little-endian number (without its NUL), the UTF-8 text of the XML, a NUL. The XML's root element is
    the parameter tree's type, with one "PARAM" child (attributes "id", "value") per parameter, and carries the
    root attributes below.
*/
namespace StateBlobLayout
{
/** The first four bytes of every blob. */
inline constexpr char magic[4] = { 'V', 'C', '2', '!' };
/** The magic read as a little-endian 32-bit number. */
inline constexpr std::uint32_t magicNumber = 0x21324356;
/** The magic and the text length before the text. */
inline constexpr std::size_t headerBytes = 8;

/** The root element: the parameter tree's type. */
inline constexpr const char* rootElement = "Olvanto";

/** The layout version a save writes; a state without one is version 1. */
inline constexpr int currentVersion = 3;

// The root attributes a save adds to the parameter tree.
inline constexpr const char* stateVersionAttribute = "stateVersion";
inline constexpr const char* modelFileAttribute = "modelFile";   ///< the file name of the chosen model
inline constexpr const char* grooveSeedAttribute = "grooveSeed"; ///< signed decimal 64-bit seed
inline constexpr const char* scaleRootAttribute = "scaleRoot";   ///< 0..11
inline constexpr const char* scaleMaskAttribute = "scaleMask";   ///< absolute pitch-class mask, 4095 chromatic
} // namespace StateBlobLayout
