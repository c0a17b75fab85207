#!/usr/bin/env bash
# Pictures of the editor of the built plug-ins as a user sees it in a host, while it plays a drum groove of the
# project's corpus in real time: the compact and the expanded view, each light and dark. Each session runs in
# its own virtual X server with a scratch home, whose settings files choose the view and the mode, so the
# user's own settings are neither read nor changed. Writes the VST3's editor-{compact,expanded}-{light,dark}.png
# and the VST2's compact light view, editor-vst2.png, into build/screenshots (or the folder given).
# Needs a build (scripts/build.sh):
#   bash tools/screenshots/editor-views.sh [folder]
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir="${OLVANTO_BUILD_DIR:-build}"
out="$(realpath -m "${1:-$build_dir/screenshots}")"
host="$build_dir/tools/host/olvanto-host"
artefacts="$build_dir/plugin/VornOlvanto_artefacts/RelWithDebInfo"
input="$build_dir/tools/corpus/corpus/songs/house_01_drums.mid"
seconds="${OLVANTO_SCREENSHOT_SECONDS:-6}"
mkdir -p "$out"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# picture <plug-in> <view> <mode> <file>
picture() {
    local plugin="$1" view="$2" mode="$3" file="$4"
    local home
    home="$scratch/$(basename "$file" .png)"
    mkdir -p "$home/.config/Vorn/Olvanto"
    printf '{"theme": "%s"}\n' "$mode" > "$home/.config/Vorn/.settings"
    printf '{"expandedView": %s}\n' "$([[ $view == expanded ]] && echo true || echo false)" \
        > "$home/.config/Vorn/Olvanto/.settings"
    rm -f "$file"
    HOME="$home" XDG_CONFIG_HOME="$home/.config" timeout -k 5 90 \
        xvfb-run -a -s "-screen 0 1600x1000x24" \
        "$host" editor "$plugin" "$input" --seed 2026 --seconds "$seconds" --picture "$file"
    [[ -s "$file" ]] || { echo "no picture: $file" >&2; exit 1; }
}

for view in compact expanded; do
    for mode in light dark; do
        picture "$artefacts/VST3/Vorn Olvanto.vst3" "$view" "$mode" "$out/editor-$view-$mode.png"
    done
done
picture "$artefacts/VST/libVorn Olvanto.so" compact light "$out/editor-vst2.png"
ls "$out"/editor-*.png
