#!/usr/bin/env bash
# Proves the installer under Wine: a silent install (/S), the installed programs run from their
# folder with no other DLLs on the path and open the demo song given on the command line (the
# window on a private Xvfb), .rx files are Ruxbeat's, and the silent uninstall leaves no file or
# key of ours behind (and a file of the user's in the program's folder where it was). The zip's
# command-line program gets the same start-up check.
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

# A private X display for the window below. Wine's services start with the prefix's first
# program and outlive it, on that program's display and keeping its output open: a server left
# from an earlier run is ended, and the services are started here, on this display, with their
# output going nowhere (started inside a $(...) below, they would hold it open for ever).
# shellcheck source=../start-xvfb.sh
source "$root/scripts/start-xvfb.sh"
start_xvfb 1280x800
wineserver -k 2>/dev/null || true
run cmd /c exit 0 >/dev/null 2>&1

# The portable folder: its programs start with nothing but what is beside them.
work="$(mktemp -d /tmp/ruxbeat-zip.XXXXXX)"
add_exit_trap 'rm -rf "$work"'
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
# The window program, started from its installed folder on a private X display: its imports all
# resolve there, and the song named on its command line is open (its name in the caption). It
# quits with Ctrl+Alt+Q.
(cd "$installed" && RUXBEAT_AUDIO_DEVICE=null run ./ruxbeat.exe 'demo\demo.rx' >/dev/null 2>&1) &
pid=$!
wid="$(wait_for_window 'Ruxbeat - \[demo\.rx\]' 90)" ||
  { kill "$pid" 2>/dev/null; fail "the installed ruxbeat.exe shows no window titled 'Ruxbeat - [demo.rx]'"; }
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid"
xdotool key --clearmodifiers ctrl+alt+q
status=0
wait_for_exit "$pid" 60 || status=$?
[ "$status" -eq 0 ] || fail "the installed ruxbeat.exe ended with status $status"

# A file of the user's in the program's folder: the uninstaller removes what it installed and
# leaves that.
echo "mine" >"$installed/my notes.txt"
run "$installed/uninstall.exe" /S
# The uninstaller copies itself away and runs from there: wait for it to finish.
for _ in $(seq 1 60); do
  [ ! -e "$installed/ruxbeat.exe" ] && [ ! -e "$installed/uninstall.exe" ] && break
  sleep 1
done
left="$(cd "$installed" && find . -mindepth 1 | sort)"
[ "$left" = "./my notes.txt" ] || fail "left behind: $(echo "$left" | head)"
rm -rf "$installed"
[ ! -e "$menu" ] || fail "Start-menu entry left behind"
if run reg query 'HKLM\Software\Classes\Ruxbeat.Song' >/dev/null 2>&1; then
  fail "file association left behind"
fi
if run reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Ruxbeat' >/dev/null 2>&1; then
  fail "uninstall entry left behind"
fi
echo "installer check: installed, ran, uninstalled without leftovers; the zip's command-line program runs alone"
