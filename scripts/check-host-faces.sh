#!/usr/bin/env bash
# Checks the walls between the host's modules: Host/ is the one include root; a module includes
# its own headers bare and of another module only its face ("elements/ElementModule.hpp"); core
# includes nothing of the modules. Lists every include that breaks this and fails.
set -euo pipefail
host="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../Host" && pwd)}"
declare -A face=(
    [core]=Host.hpp [shell]=ShellModule.hpp [attributes]=AttributesModule.hpp [dialogs]=DialogModule.hpp
    [elements]=ElementModule.hpp [library]=LibraryModule.hpp [geo]=GeoModule.hpp [scene]=SceneModule.hpp)
bad=0
for dir in "$host"/*/; do
    m=$(basename "$dir")
    [[ -n "${face[$m]:-}" ]] || { echo "check-host-faces: $m/ is a module folder without a face here"; bad=1; }
done
while IFS= read -r file; do
    rel=${file#"$host"/}
    own=${rel%%/*}
    [[ "$rel" == */* ]] || own=""
    while IFS= read -r line; do
        inc=${line#*\"}
        inc=${inc%\"*}
        if [[ "$inc" != */* ]]; then
            [[ -n "$own" && -f "$host/$own/$inc" ]] && continue
            echo "$rel: \"$inc\" is not a header of its own folder (another module's face is \"module/Face.hpp\")"
            bad=1
            continue
        fi
        m=${inc%%/*}
        [[ -n "${face[$m]:-}" ]] || continue # a platform header ("API/...", "GS/...")
        if [[ "$m" == "$own" ]]; then
            echo "$rel: \"$inc\" is of its own folder and is included bare"
            bad=1
        elif [[ "$own" == core ]]; then
            echo "$rel: \"$inc\": core includes no module"
            bad=1
        elif [[ "${inc#*/}" != "${face[$m]}" ]]; then
            echo "$rel: \"$inc\" is private to $m (its face is \"$m/${face[$m]}\")"
            bad=1
        fi
    done < <(grep -E '^#include "' "$file" || true)
done < <(find "$host" -name '*.cpp' -o -name '*.hpp' | sort)
((bad == 0)) || { echo "check-host-faces: includes that cross a module's wall" >&2; exit 1; }
