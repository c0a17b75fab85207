#!/usr/bin/env bash
# A picture of the save dialog that the editor's MIDI export opens in the hosted plug-in, with a name typed
# into it, to look at as a user would: writes build/screenshots/export-dialog.png (or into the folder given).
# Needs a build (scripts/build.sh): bash tools/screenshots/export-dialog.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
out="$(realpath -m "${1:-build/screenshots}")"
mkdir -p "$out"
OLVANTO_SCREENSHOT_DIR="$out" build/tests/olvanto_e2e_tests \
    --gtest_filter='HostedEditorLiveView.ExportMidiAnswersWhenTheDrivenSaveDialogCloses' --gtest_brief=1
ls "$out/export-dialog.png"
