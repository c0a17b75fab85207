#!/usr/bin/env bash
# The main job: installs what is missing, builds both plug-ins and shows what a host sees of each.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
build_dir="${OLVANTO_BUILD_DIR:-build}"
artefacts="$build_dir/plugin/VornOlvanto_artefacts/RelWithDebInfo"
host="$build_dir/tools/host/olvanto-host"
"$host" describe "$artefacts/VST3/Vorn Olvanto.vst3" | head -n 24
echo
"$host" describe "$artefacts/VST/libVorn Olvanto.so" | head -n 24
