#!/usr/bin/env bash
# Configures (the default preset of CMakePresets.json: RelWithDebInfo, Ninja) and builds everything (plug-ins,
# host tool, tests, benchmarks) into build/, or into OLVANTO_BUILD_DIR. OLVANTO_BUILD_JOBS sets the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
# The page module and the font that the plug-in compiles in come from npm.
scripts/install-node-deps.sh
source scripts/build-jobs.sh
if [ -z "${OLVANTO_BUILD_DIR:-}" ]; then
    [ -f build/build.ninja ] || cmake --preset default
    cmake --build --preset default --parallel "$build_jobs"
else
    [ -f "$OLVANTO_BUILD_DIR/build.ninja" ] || cmake --preset default -B "$OLVANTO_BUILD_DIR"
    cmake --build "$OLVANTO_BUILD_DIR" --parallel "$build_jobs"
fi
