#!/usr/bin/env bash
# Installs the page-side npm packages, exactly as package-lock.json pins them, into the build tree
# (<build>/node/node_modules): the page module and the font compiled into the plug-in, the browser-test
# driver and the linter. Runs npm only when the lock file changed since the last install.
set -euo pipefail
cd "$(dirname "$0")/.."
node_dir="${OLVANTO_BUILD_DIR:-build}/node"
mkdir -p "$node_dir"
if [ ! -d "$node_dir/node_modules" ] || ! cmp -s package-lock.json "$node_dir/package-lock.json"; then
    cp package.json package-lock.json "$node_dir/"
    (cd "$node_dir" && npm ci --no-audit --no-fund --ignore-scripts)
fi
