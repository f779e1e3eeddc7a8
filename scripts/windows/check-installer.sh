#!/usr/bin/env bash
# Proves the installer under Wine: a silent install (/S), the installed programs run from their
# folder with no other DLLs on the path and open the demo song given on the command line, .rx
# files are Ruxbeat's, and the silent uninstall leaves no file or key of ours behind. The zip's
# folder gets the same start-up check.
#   scripts/windows/check-installer.sh [PACKAGE_DIR]   (default build/windows/package)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$(cd "${1:-$root/build/windows/package}" && pwd)"
setup="$(ls "$out"/ruxbeat-*-setup.exe)"
zip="$(ls "$out"/ruxbeat-*-windows-x64.zip)"
export WINEPREFIX=${RUXBEAT_WINEPREFIX:-/tmp/ruxbeat-wine-$(id -u)}
run() { RUXBEAT_WINE_ALONE=1 "$root/scripts/windows/wine-run" "$@"; }
fail() {
  echo "installer check: $*" >&2
  exit 1
}
drive_c="$WINEPREFIX/drive_c"
installed="$drive_c/Program Files/Ruxbeat"
menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Ruxbeat.lnk"

# The portable folder: its programs start with nothing but what is beside them.
work="$(mktemp -d /tmp/ruxbeat-zip.XXXXXX)"
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work"
folder="$(ls -d "$work"/ruxbeat-*)"
info="$(cd "$folder" && run ./ruxbeat-cli.exe info demo/demo.rx 2>&1)" ||
  fail "ruxbeat-cli from the zip failed: $info"
echo "$info" | grep -q "demo" || fail "ruxbeat-cli from the zip printed: $info"

run "$setup" /S
[ -f "$installed/ruxbeat.exe" ] || fail "nothing installed in $installed"
[ -f "$menu" ] || fail "no Start-menu entry"
run reg query 'HKLM\Software\Classes\.rx' 2>/dev/null | grep -q 'Ruxbeat.Song' ||
  fail ".rx is not associated"
run reg query 'HKLM\Software\Classes\Ruxbeat.Song\DefaultIcon' 2>/dev/null | grep -q 'ruxbeat.ico' ||
  fail ".rx files have no icon"
# The installed command-line program opens a song named on its command line.
info="$(cd "$installed" && run ./ruxbeat-cli.exe info demo/demo.rx 2>&1)" ||
  fail "installed ruxbeat-cli failed: $info"
# The window program: its imports all resolve from the installed folder (offscreen, it opens
# the song and is ended after a few seconds of running).
(cd "$installed" && run ./ruxbeat.exe -platform offscreen demo/demo.rx >/dev/null 2>&1) &
pid=$!
sleep 8
kill -0 "$pid" 2>/dev/null || { wait "$pid" || fail "installed ruxbeat.exe ended with status $?"; }
kill "$pid" 2>/dev/null || true
wineserver -k 2>/dev/null || true
wait "$pid" 2>/dev/null || true

run "$installed/uninstall.exe" /S
# The uninstaller copies itself away and runs from there: wait for it to finish.
for _ in $(seq 1 60); do
  [ -e "$installed" ] || break
  sleep 1
done
[ ! -e "$installed" ] || fail "left behind: $(find "$installed" | head)"
[ ! -e "$menu" ] || fail "Start-menu entry left behind"
if run reg query 'HKLM\Software\Classes\Ruxbeat.Song' >/dev/null 2>&1; then
  fail "file association left behind"
fi
if run reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Ruxbeat' >/dev/null 2>&1; then
  fail "uninstall entry left behind"
fi
echo "installer check: installed, ran, uninstalled without leftovers; the zip's programs run alone"
