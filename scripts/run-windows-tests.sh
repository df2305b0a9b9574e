#!/usr/bin/env bash
# Builds the Windows test program and its stand-in powershell.exe with MinGW and runs them under
# wine, in a headless prefix made once per run under build/windows. Skips (status 0) with a
# message when MinGW or wine is not installed.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cxx="$(command -v x86_64-w64-mingw32-g++-posix || command -v x86_64-w64-mingw32-g++ || true)"
wine="$(command -v wine || command -v wine64 || true)"
if [[ -z "$cxx" || -z "$wine" ]] || ! command -v wineboot >/dev/null; then
    echo "windows tests skipped: MinGW (g++-mingw-w64-x86-64-posix) or wine (wine64) is not installed"
    exit 0
fi
out="$here/build/windows"
mkdir -p "$out"
flags=(-std=c++20 -O1 -Wall -Wextra -Wshadow -Werror -static
       -I"$here/Platform/include" -I"$here/Src")
echo "== windows: build"
"$cxx" "${flags[@]}" -o "$out/powershell.exe" "$here/Tests/windows/PowershellStandIn.cpp"
"$cxx" "${flags[@]}" -municode -Wconversion -o "$out/WindowsFormsTest.exe" \
    "$here/Tests/windows/WindowsFormsTest.cpp" "$here/Tests/windows/IoStandIn.cpp" \
    "$here/Src/shell/ShellCommands.cpp" "$here/Src/import/UnpackArchive.cpp" \
    "$here/Src/import/ZipDirectory.cpp" "$here/Src/import/ProjectName.cpp" \
    "$here/Platform/src/Name.cpp" "$here/Platform/src/UniString.cpp"

echo "== windows: prefix"
export WINEPREFIX="$out/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
# Made anew each run, so that nothing of an earlier run (or of its stand-in) is left in it.
rm -rf "$WINEPREFIX" "$out/scratch"
timeout 240 wineboot -i >"$out/wineboot.log" 2>&1 || { cat "$out/wineboot.log"; exit 1; }
tool="$WINEPREFIX/drive_c/windows/system32/WindowsPowerShell/v1.0/powershell.exe"
mkdir -p "$(dirname "$tool")"
cp "$out/powershell.exe" "$tool"

echo "== windows: tests"
cd "$out"
status=0
timeout 180 "$wine" "$out/WindowsFormsTest.exe" "$(winepath -w "$out/powershell.exe")" \
    "$(winepath -w "$out")\\scratch" </dev/null | tee "$out/WindowsFormsTest.log" || { echo "test run: status $?"; status=1; }
# wine gives a program a console only on a terminal: the console scope runs on one that script(1) makes.
rm -f "$out/console.log"
timeout 60 script -qec "$(printf '%q ' "$wine" "$out/WindowsFormsTest.exe" --console console.log)" \
    /dev/null </dev/null >/dev/null || { echo "console run: status $?"; status=1; }
echo "console scope: $(cat "$out/console.log" 2>/dev/null || echo 'no result')"
wineserver -k 2>/dev/null || true
# The program's lines end in CR LF.
summary=$'^[0-9]+ passed, 0 failed\r?$'
if [[ $status -ne 0 ]] || ! grep -Eq "$summary" "$out/WindowsFormsTest.log" ||
    ! grep -Eq "$summary" "$out/console.log"; then
    echo "windows tests failed"
    exit 1
fi
