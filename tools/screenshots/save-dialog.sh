#!/usr/bin/env bash
# Pictures of the windows the window tests open, to look at as a user would: writes them into
# build/screenshots/ (or the folder given). Needs a build (scripts/build.sh): bash tools/screenshots/save-dialog.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
out="$(realpath -m "${1:-build/screenshots}")"
mkdir -p "$out"
OLVANTO_SCREENSHOT_DIR="$out" build/tests/olvanto_display_tests --gtest_filter='SaveDialogOnScreen.*' --gtest_brief=1
ls "$out/save-dialog.png" "$out/replace-question.png"
