#!/usr/bin/env bash
# Lints the page scripts and runs the browser tests (Node's test runner, Playwright driving Debian's
# Chromium). Expects scripts/build.sh to have run: it installs the npm packages and builds the native
# side that some tests talk to.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${OLVANTO_BUILD_DIR:-build}"
node_modules="$build_dir/node/node_modules"
"$node_modules/.bin/eslint" --config eslint.config.mjs --no-error-on-unmatched-pattern webui tests/web tools/screenshots \
    platform/webview bench
tests=$(find tests/web -name '*.test.mjs' | sort)
# shellcheck disable=SC2086
node --test --test-reporter=spec $tests
