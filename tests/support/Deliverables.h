#pragma once

#include <ostream>

namespace olvanto::test
{
/** One built plug-in: its format name as hosts report it and the path of the bundle or file. */
struct Deliverable
{
    const char* format;
    const char* path;
};

inline void PrintTo (const Deliverable& d, std::ostream* os)
{
    *os << d.format;
}

/** The two deliverables of this build (paths set by the build for the end-to-end tests). */
inline constexpr Deliverable deliverables[] = { { "VST3", OLVANTO_VST3_PATH }, { "VST", OLVANTO_VST2_PATH } };
} // namespace olvanto::test
