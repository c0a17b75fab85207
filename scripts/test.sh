#!/usr/bin/env bash
# Installs what is missing, checks the C++ sources' layout, builds everything, runs the unit tests under the
# sanitizers, the fuzz targets for a bounded time, the page's lint and browser tests, and then every test
# through CTest (last, so that its summary closes the output).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-format.sh && scripts/check-page-format.sh
scripts/build.sh
scripts/sanitizers.sh
scripts/fuzz.sh "${OLVANTO_FUZZ_SECONDS:-10}"
scripts/test-web.sh
if [ -z "${OLVANTO_BUILD_DIR:-}" ]; then
    ctest --preset default --parallel "$(nproc)"
else
    ctest --test-dir "$OLVANTO_BUILD_DIR" --output-on-failure --no-tests=error --parallel "$(nproc)"
fi
