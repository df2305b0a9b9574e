#!/usr/bin/env bash
# Installs what is missing, builds the release preset and runs the add-on in the simulated host:
# the menus in both languages, then menu commands on the bundled sample home folder.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
bin="$here/build/release/bin"
home="$here/build/demo-home"
rm -rf "$home"
mkdir -p "$home"
echo "== the add-on's menus (English)"
"$bin/hostsim" --home "$home" "$bin/TIBROVA_27_x64_int.apx" menus
echo "== the same add-on for host version 26, in Norwegian"
"$bin/hostsim" --home "$home" --host-version 26 --language NOR "$bin/TIBROVA_26_x64_int.apx" menus
echo "== a menu id the add-on does not know"
"$bin/hostsim" --home "$home" --log "$home/log.txt" "$bin/TIBROVA_27_x64_int.apx" run 32507
if [[ -f "$here/Samples/demo.sh" ]]; then
    bash "$here/Samples/demo.sh" "$bin" "$home"
fi
echo "== the open project"
"$bin/hostsim" --home "$home" "$bin/TIBROVA_27_x64_int.apx" show
echo "(the host's log of the last command is $home/log.txt)"
