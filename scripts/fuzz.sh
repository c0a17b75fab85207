#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) into their own
# build folder and runs each for a bounded time from its seed corpus (fuzz/WriteSeeds.cpp: model and kit files from
# the project's model writer, saved states, settings files, stylesheets and theme request names). The targets:
# model_load, kit_load, plugin_state, settings_file, css_annotation, theme_request_name (every fuzz_* the build
# makes is run). Fails when a target finds a crash, a sanitizer report, a timeout or runs out of memory.
#
#   scripts/fuzz.sh [seconds per target]      (default 5; e.g. 600 for a longer run)
#
# The build is the fuzz preset of CMakePresets.json, in build-fuzz/; OLVANTO_FUZZ_JOBS sets its parallel jobs
# (default: OLVANTO_BUILD_JOBS, else as scripts/build.sh chooses).
# Inputs found on earlier runs stay in <build>/corpus/<target> and are replayed first; a failing input is
# written to <build>/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-5}"
build_dir=build-fuzz
source scripts/build-jobs.sh

# A folder configured before the fuzz build became a preset of the main project is configured afresh; the
# corpus and artifacts in it stay.
if [ ! -f "$build_dir/build.ninja" ] || ! grep -q '^OLVANTO_FUZZ:BOOL=ON$' "$build_dir/CMakeCache.txt"; then
    cmake --preset fuzz --fresh
fi
cmake --build --preset fuzz --parallel "${OLVANTO_FUZZ_JOBS:-$build_jobs}"

# The programs are built in the folder's fuzz/; what they find and write stays at the folder's top.
programs="$build_dir/fuzz"
mkdir -p "$build_dir/artifacts"
status=0
ran=0
for binary in "$programs"/fuzz_*; do
    [ -x "$binary" ] || continue
    ran=$((ran + 1))
    name="$(basename "$binary")"
    name="${name#fuzz_}"
    seeds="$build_dir/seeds/$name"
    corpus="$build_dir/corpus/$name"
    rm -rf "$seeds"
    mkdir -p "$seeds" "$corpus"
    "$programs/olvanto-fuzz-seeds" "$name" "$seeds"

    options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1
             -artifact_prefix="$build_dir/artifacts/$name-")
    [ -f "fuzz/$name.dict" ] && options+=(-dict="fuzz/$name.dict")

    echo "== fuzz_$name for ${seconds}s"
    if ! "$binary" "${options[@]}" "$corpus" "$seeds"; then
        echo "fuzz_$name FAILED; the input is in $build_dir/artifacts/" >&2
        status=1
    fi
done
if [ "$ran" -eq 0 ]; then
    echo "No fuzz target found in $programs" >&2
    exit 1
fi
exit $status
