#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) into their own
# build folder and runs each for a bounded time from its seed corpus (fuzz/WriteSeeds.cpp: model and kit files from
# the project's model writer, saved states, settings files, stylesheets and theme request names). The targets:
# model_load, kit_load, plugin_state, settings_file, css_annotation, theme_request_name (every fuzz_* the build
# makes is run). Fails when a target finds a crash, a sanitizer report, a timeout or runs out of memory.
#
#   scripts/fuzz.sh [seconds per target]      (default 5; e.g. 600 for a longer run)
#
# OLVANTO_FUZZ_BUILD_DIR (default build-fuzz) and OLVANTO_FUZZ_JOBS (default: all cores) adjust the build.
# Inputs found on earlier runs stay in <build>/corpus/<target> and are replayed first; a failing input is
# written to <build>/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-5}"
build_dir="${OLVANTO_FUZZ_BUILD_DIR:-build-fuzz}"

if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S fuzz -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
fi
cmake --build "$build_dir" --parallel "${OLVANTO_FUZZ_JOBS:-$(nproc)}"

mkdir -p "$build_dir/artifacts"
status=0
for binary in "$build_dir"/fuzz_*; do
    [ -x "$binary" ] || continue
    name="$(basename "$binary")"
    name="${name#fuzz_}"
    seeds="$build_dir/seeds/$name"
    corpus="$build_dir/corpus/$name"
    rm -rf "$seeds"
    mkdir -p "$seeds" "$corpus"
    "$build_dir/olvanto-fuzz-seeds" "$name" "$seeds"

    options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1
             -artifact_prefix="$build_dir/artifacts/$name-")
    [ -f "fuzz/$name.dict" ] && options+=(-dict="fuzz/$name.dict")

    echo "== fuzz_$name for ${seconds}s"
    if ! "$binary" "${options[@]}" "$corpus" "$seeds"; then
        echo "fuzz_$name FAILED; the input is in $build_dir/artifacts/" >&2
        status=1
    fi
done
exit $status
