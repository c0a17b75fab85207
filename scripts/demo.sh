#!/usr/bin/env bash
# The main job: installs what is missing, builds both plug-ins with their models, and plays a drum groove of
# the project's own corpus through the VST3 with its default model (Drums → Bass), writing the answer to a
# MIDI file and printing a summary of it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
build_dir="${OLVANTO_BUILD_DIR:-build}"
artefacts="$build_dir/plugin/VornOlvanto_artefacts/RelWithDebInfo"
host="$build_dir/tools/host/olvanto-host"
input="$build_dir/tools/corpus/corpus/songs/house_01_drums.mid"
answer="$build_dir/demo/answer.mid"
mkdir -p "$build_dir/demo"

echo "Input: $input (eight bars of drums)"
"$host" render "$artefacts/VST3/Vorn Olvanto.vst3" "$input" "$answer" --seed 2026
echo
echo "Open $answer in any MIDI editor, or load the plug-ins in a host:"
echo "  cmake --build $build_dir --target install-plugins"
