#!/usr/bin/env bash
# Configures and builds everything (plug-ins, host tool, tests) into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${OLVANTO_BUILD_DIR:-build}"
# The page module and the font that the plug-in compiles in come from npm.
scripts/install-node-deps.sh
# Lets ccache (when present) share objects between checkouts and build folders of this tree.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
# JUCE's module sources are large translation units (up to ~1.5 GB each to compile): keep the jobs
# within both the cores and the memory.
jobs=$(nproc)
mem_jobs=$(( $(awk '/MemAvailable/ {print $2}' /proc/meminfo) / (1536 * 1024) ))
[ "$mem_jobs" -ge 1 ] || mem_jobs=1
[ "$mem_jobs" -lt "$jobs" ] && jobs=$mem_jobs
cmake --build "$build_dir" --parallel "${OLVANTO_BUILD_JOBS:-$jobs}"
