#!/usr/bin/env bash
# The bundled sample session: Settings, Help and About scripted as a user would answer them,
# with a picture of every dialog state. Arguments: the add-on folder and a home folder.
set -euo pipefail
bin="$1"
home="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
addon="$bin/TIBROVA_27_x64_int.apx"
mkdir -p "$home/Maps" "$home/pictures" "$home/stand-ins"
# Links go to a stand-in of the desktop's default handler, which only records them.
cat > "$home/stand-ins/xdg-open" <<STANDIN
#!/bin/sh
printf 'opened: %s\n' "\$1" >> "$home/opened.txt"
STANDIN
chmod +x "$home/stand-ins/xdg-open"
export PATH="$home/stand-ins:$PATH"
for step in settings help about; do
    case $step in settings) id=32503 ;; help) id=32504 ;; about) id=32506 ;; esac
    echo "== menu command $id with the script $step.script"
    "$bin/hostsim" --home "$home" --log "$home/log.txt" --script "$here/$step.script" \
        --set "dialog-pictures=$home/pictures/$step" "$addon" run "$id"
    grep -E '^dialog: (open|close|script errors)' "$home/log.txt" || true
done
echo "== saved settings ($home/CommonDocuments/Tibrova/terrainsettings.txt)"
head -5 "$home/CommonDocuments/Tibrova/terrainsettings.txt"
echo "== links handed to the default handler"
cat "$home/opened.txt" 2>/dev/null || true
echo "== dialog pictures in $home/pictures"
ls "$home/pictures"/* | head -20
