#!/usr/bin/env bash
# Builds the given presets (default: release and asan) and runs every test with CTest.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
presets=("$@")
((${#presets[@]})) || presets=(release asan)
jobs="$(nproc)"
for preset in "${presets[@]}"; do
    echo "== $preset: configure and build"
    # Ninja when it is installed, for a build folder that is configured for the first time.
    if [[ -z "${CMAKE_GENERATOR:-}" && ! -f "build/$preset/CMakeCache.txt" ]] && command -v ninja >/dev/null; then
        CMAKE_GENERATOR=Ninja cmake --preset "$preset" >/dev/null
    else
        cmake --preset "$preset" >/dev/null
    fi
    cmake --build --preset "$preset" -j "$jobs"
    echo "== $preset: tests"
    ctest --preset "$preset" -j "$jobs" --timeout 600
done
