#!/usr/bin/env bash
# A picture of the plug-in's editor as a host shows it, while the headless host plays a drum groove from
# the project's corpus through the VST3 in real time: the live view's rolls fill with what it hears and
# what it plays. Runs on a private X display; writes build/screenshots/host-editor.png (or the file
# given). Needs a build (scripts/build.sh): bash tools/screenshots/host-editor.sh [picture.png] [seconds]
set -euo pipefail
cd "$(dirname "$0")/../.."
picture="$(realpath -m "${1:-build/screenshots/host-editor.png}")"
seconds="${2:-8}"
mkdir -p "$(dirname "$picture")"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
# The editor keeps its settings under HOME: a scratch one, never the user's own.
HOME="$scratch" XDG_CONFIG_HOME="$scratch/.config" xvfb-run -a -s "-screen 0 1400x900x24" \
    build/tools/host/olvanto-host editor "build/plugin/VornOlvanto_artefacts/RelWithDebInfo/VST3/Vorn Olvanto.vst3" \
    build/tools/corpus/corpus/songs/house_01_drums.mid --seconds "$seconds" --picture "$picture"
