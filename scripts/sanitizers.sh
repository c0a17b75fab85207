#!/usr/bin/env bash
# Builds the unit tests with clang's sanitizers, each in a build folder of its own, and runs them:
#   - AddressSanitizer + UndefinedBehaviorSanitizer: every unit test (build-asan/);
#   - ThreadSanitizer: the tests that drive several threads, those with the CTest label "threads"
#     (tests/CMakeLists.txt lists them; build-tsan/).
# Any report fails the run. Only the product library and the unit-test binary are built.
#
#   scripts/sanitizers.sh [asan|tsan|all]      (default all)
#
# OLVANTO_SANITIZER_JOBS sets the build's parallel jobs (default: as scripts/build.sh chooses).
set -euo pipefail
cd "$(dirname "$0")/.."
which="${1:-all}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"

jobs=$(nproc)
mem_jobs=$(( $(awk '/MemAvailable/ {print $2}' /proc/meminfo) / (1536 * 1024) ))
[ "$mem_jobs" -ge 1 ] || mem_jobs=1
[ "$mem_jobs" -lt "$jobs" ] && jobs=$mem_jobs
jobs="${OLVANTO_SANITIZER_JOBS:-$jobs}"

build_unit_tests() # <build folder> <sanitizers>
{
    if [ ! -f "$1/build.ninja" ]; then
        cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
            -DOLVANTO_SANITIZE="$2" -DOLVANTO_PLUGINS_ONLY=ON -DOLVANTO_BUILD_BENCHMARKS=OFF
    fi
    cmake --build "$1" --target olvanto_unit_tests --parallel "$jobs"
}

if [ "$which" = all ] || [ "$which" = asan ]; then
    build_unit_tests build-asan address,undefined
    echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
    ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        build-asan/tests/olvanto_unit_tests --gtest_brief=1
fi

if [ "$which" = all ] || [ "$which" = tsan ]; then
    build_unit_tests build-tsan thread
    echo "== concurrency tests under ThreadSanitizer"
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
        ctest --test-dir build-tsan -L threads --output-on-failure --no-tests=error --parallel 4
fi
