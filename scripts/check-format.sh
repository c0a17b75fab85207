#!/usr/bin/env bash
# Checks that the project's C++ sources are laid out as .clang-format describes (clang-format 14); fails and
# names the files that are not. Only the sources the repository tracks are checked: never build folders, npm
# packages or the framework.
#
#   scripts/check-format.sh           check
#   scripts/check-format.sh --fix     rewrite the files that differ
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=clang-format-14
command -v "$formatter" > /dev/null || { echo "$formatter is missing: run scripts/install-deps.sh" >&2; exit 1; }

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = --fix ]; then
    "$formatter" -i "${sources[@]}"
    exit 0
fi

unformatted=()
for source in "${sources[@]}"; do
    "$formatter" --dry-run --Werror "$source" > /dev/null 2>&1 || unformatted+=("$source")
done
if [ ${#unformatted[@]} -gt 0 ]; then
    printf '%s\n' "${unformatted[@]}" >&2
    echo "${#unformatted[@]} of ${#sources[@]} files differ from .clang-format: see $formatter --dry-run FILE," \
        "or rewrite them with scripts/check-format.sh --fix" >&2
    exit 1
fi
echo "All ${#sources[@]} C++ files are formatted"
