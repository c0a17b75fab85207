#!/usr/bin/env bash
# Checks that the page's scripts and styles are laid out as .prettierrc.json describes (Prettier, pinned
# in package-lock.json and installed into the build tree); fails and names the files that are not.
#
#   scripts/check-page-format.sh           check
#   scripts/check-page-format.sh --fix     rewrite the files that differ
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-node-deps.sh > /dev/null
prettier="${OLVANTO_BUILD_DIR:-build}/node/node_modules/.bin/prettier"
mapfile -t sources < <(git ls-files 'webui/*.js' 'webui/*.css')
if [ "${1:-}" = --fix ]; then
    "$prettier" --write --log-level warn "${sources[@]}"
    exit 0
fi
if ! "$prettier" --check --log-level warn "${sources[@]}"; then
    echo "These page files differ from .prettierrc.json: rewrite them with scripts/check-page-format.sh --fix" >&2
    exit 1
fi
echo "All ${#sources[@]} page files are formatted"
