#!/usr/bin/env bash
# The main job: installs what is missing, builds both plug-ins with their models, and plays a drum groove of
# the project's own corpus through the VST3 with its default model (Drums → Bass), writing the answer to a
# MIDI file and printing a summary of it; then opens the plug-in's editor on the same groove for a few seconds and
# saves a picture of it beside the answer (under a virtual X server when there is no display).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
build_dir="${OLVANTO_BUILD_DIR:-build}"
artefacts="$build_dir/plugin/VornOlvanto_artefacts/RelWithDebInfo"
host="$build_dir/tools/host/olvanto-host"
input="$build_dir/tools/corpus/corpus/songs/house_01_drums.mid"
answer="$build_dir/demo/answer.mid"
picture="$build_dir/demo/editor.png"
mkdir -p "$build_dir/demo"

echo "Input: $input (eight bars of drums)"
"$host" render "$artefacts/VST3/Vorn Olvanto.vst3" "$input" "$answer" --seed 2026

# The picture is a bonus: a machine without a display server or with a broken one still gets the answer.
echo
echo "Taking a picture of the editor while it plays the same groove..."
rm -f "$picture"
editor_session=("$host" editor "$artefacts/VST3/Vorn Olvanto.vst3" "$input" --seed 2026 --seconds 6
    --picture "$picture")
if [[ -z "${DISPLAY:-}" ]]; then
    editor_session=(xvfb-run -a -s "-screen 0 1600x1000x24" "${editor_session[@]}")
fi
if command -v "${editor_session[0]}" > /dev/null \
    && timeout -k 5 60 "${editor_session[@]}" && [[ -s "$picture" ]]; then
    echo "The editor as it looked: $picture"
else
    echo "No picture of the editor could be taken (no display server?); the answer above stands."
fi
echo
echo "Open $answer in any MIDI editor, or load the plug-ins in a host:"
echo "  cmake --build $build_dir --target install-plugins"
