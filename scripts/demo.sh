#!/usr/bin/env bash
# The main job on the bundled sample: installs what is missing, builds the release preset (which
# also writes the sample map package with make-package), imports the package into a fresh project
# in the simulated host as a user would answer the Import command, prints what the import made and
# where its pictures are, and renders the plan picture to PNG.
#
#   bash scripts/demo.sh          the sample package (about 1 km²)
#   bash scripts/demo.sh large    the large package (790 × 790 terrain vertices, 20 000 houses),
#                                 written once by make-package into build/release/bin/packages
set -euo pipefail
size="${1:-sample}"
if [[ "$size" != sample && "$size" != large ]]; then
    echo "usage: bash scripts/demo.sh [sample|large]" >&2
    exit 2
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
bin="$here/build/release/bin"
home="$here/build/demo-home"
package="$bin/packages/$size.zip"
if [[ ! -f "$package" ]]; then
    echo "== writing the $size map package with make-package (not timed)"
    "$bin/make-package" --size "$size" "$package"
fi
rm -rf "$home"
mkdir -p "$home"
echo "== the add-on's menus"
"$bin/hostsim" --home "$home" "$bin/TIBROVA_27_x64_int.apx" menus
echo "== the $size map package $package (written by make-package)"
unzip -l "$package" | sed -n '4,20p'
echo "== importing it into a new project: hostsim import"
echo "   (the add-on's 3DS trace goes to $home/addon-stdout.txt, the host's log to $home/log.txt)"
"$bin/hostsim" --home "$home" --log "$home/log.txt" --stdout "$home/addon-stdout.txt" \
    "$bin/TIBROVA_27_x64_int.apx" import "$package"
pictures="$home/pictures"
if command -v rsvg-convert >/dev/null && [[ -f "$pictures/plan.svg" ]]; then
    rsvg-convert -w 1600 "$pictures/plan.svg" -o "$pictures/plan.png"
    rsvg-convert -w 600 "$pictures/plan.svg" -o "$pictures/plan-small.png"
    echo "== PNG renderings of the plan"
    echo "  $pictures/plan.png"
    echo "  $pictures/plan-small.png"
fi
echo "== the 3D scene opens in any OBJ viewer: $pictures/scene.obj (textured with $pictures/texture-1.jpg)"
echo "== the whole project: $bin/hostsim --home $home $bin/TIBROVA_27_x64_int.apx show"
