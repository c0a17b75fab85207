#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
build_dir="${OLVANTO_BUILD_DIR:-build}"
ctest --test-dir "$build_dir" --output-on-failure --no-tests=error --parallel "$(nproc)"
