#!/usr/bin/env bash
# Builds the unit tests with clang's sanitizers, each in a build folder of its own (the asan and tsan presets of
# CMakePresets.json), and runs them:
#   - AddressSanitizer + UndefinedBehaviorSanitizer: every unit test (build-asan/);
#   - ThreadSanitizer: the tests that drive several threads, those with the CTest label "threads"
#     (tests/CMakeLists.txt lists them; build-tsan/).
# Any report fails the run. Only the product library and the unit-test binary are built.
#
#   scripts/sanitizers.sh [asan|tsan|all]      (default all)
#
# OLVANTO_SANITIZER_JOBS sets the build's parallel jobs (default: OLVANTO_BUILD_JOBS, else as scripts/build.sh
# chooses).
set -euo pipefail
cd "$(dirname "$0")/.."
which="${1:-all}"
source scripts/build-jobs.sh
jobs="${OLVANTO_SANITIZER_JOBS:-$build_jobs}"

build_unit_tests() # <preset> <build folder>
{
    [ -f "$2/build.ninja" ] || cmake --preset "$1"
    cmake --build --preset "$1" --parallel "$jobs"
}

if [ "$which" = all ] || [ "$which" = asan ]; then
    build_unit_tests asan build-asan
    echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
    # One process for every test: far quicker than one sanitized process a test. The options are the asan test
    # preset's, which runs the same tests through CTest.
    ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        build-asan/tests/olvanto_unit_tests --gtest_brief=1
fi

if [ "$which" = all ] || [ "$which" = tsan ]; then
    build_unit_tests tsan build-tsan
    echo "== concurrency tests under ThreadSanitizer"
    ctest --preset tsan --parallel 4
fi
