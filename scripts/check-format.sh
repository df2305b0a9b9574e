#!/usr/bin/env bash
# Checks that the C++ files the project owns are formatted as .clang-format says; lists those that
# are not and fails. With --fix, formats them instead. Files of other projects (build folders,
# fuzz seeds, test data) are not looked at.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
fix=0
if [[ "${1:-}" == "--fix" ]]; then
    fix=1
    shift
fi
formatter="${CLANG_FORMAT:-clang-format}"
command -v "$formatter" >/dev/null || { echo "check-format: $formatter is not installed" >&2; exit 2; }

mapfile -t files < <(git ls-files -- 'Src/*.cpp' 'Src/*.hpp' 'Platform/*.cpp' 'Platform/*.hpp' 'Host/*.cpp' \
    'Host/*.hpp' 'Tests/*.cpp' 'Tests/*.hpp' 'Bench/*.cpp' 'Bench/*.hpp' 'Fuzz/*.cpp' 'Tools/*.cpp' 'Tools/*.hpp')
if ((fix)); then
    "$formatter" -i "${files[@]}"
    exit 0
fi
bad=()
for f in "${files[@]}"; do
    if ! "$formatter" --dry-run --Werror "$f" >/dev/null 2>&1; then
        bad+=("$f")
    fi
done
if ((${#bad[@]})); then
    printf 'not formatted: %s\n' "${bad[@]}"
    echo "check-format: ${#bad[@]} of ${#files[@]} files are not formatted (scripts/check-format.sh --fix)" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files formatted"
