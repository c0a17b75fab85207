#!/usr/bin/env bash
# Sourced by the build scripts: sets `build_jobs`, the parallel jobs of a build. OLVANTO_BUILD_JOBS when set;
# otherwise as many as both the cores and the memory allow, since JUCE's module sources are large translation
# units (up to ~1.5 GB each to compile).
build_jobs=$(nproc)
mem_jobs=$(( $(awk '/MemAvailable/ {print $2}' /proc/meminfo) / (1536 * 1024) ))
[ "$mem_jobs" -ge 1 ] || mem_jobs=1
[ "$mem_jobs" -lt "$build_jobs" ] && build_jobs=$mem_jobs
build_jobs="${OLVANTO_BUILD_JOBS:-$build_jobs}"
# Lets ccache (when present) share objects between checkouts and build folders of this tree.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
