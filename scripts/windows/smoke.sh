#!/usr/bin/env bash
# The Windows build's window under Wine on a private Xvfb: opens the demo song, checks the
# caption, plays a pattern (Ctrl+P) into the capture output, stops it (Ctrl+Space), takes a
# screenshot, quits with Ctrl+Alt+Q and expects exit status 0, sound in what was played and the
# settings in the registry (HKCU\Software\Ruxbeat, read back with `reg query`).
#   scripts/windows/smoke.sh [PROGRAM.exe] [SONG.rx] [SCREENSHOT.png]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
program="${1:-$root/build/windows/src/app/ruxbeat.exe}"
song="${2:-$root/build/windows/assets/demo/demo.rx}"
shot="${3:-$root/build/windows/screenshots/window-wine.png}"
mkdir -p "$(dirname "$shot")"

# shellcheck source=../start-xvfb.sh
source "$root/scripts/start-xvfb.sh"
start_xvfb 1280x800

work="$(mktemp -d /tmp/ruxbeat-wine-smoke.XXXXXX)"
export RUXBEAT_AUDIO_DEVICE="capture:$work/played.wav"
export WINEPREFIX=${RUXBEAT_WINEPREFIX:-/tmp/ruxbeat-wine-$(id -u)}
run() { "$root/scripts/windows/wine-run" "$@"; }
# Wine's desktop belongs to the display its server started with: a server left from an earlier
# run, on another display, is ended first.
wineserver -k 2>/dev/null || true
fail() {
  echo "wine smoke: $*" >&2
  tail -20 "$work/stderr" | sed 's/^/  ruxbeat: /' >&2 || true
  exit 1
}
# A fresh start: no settings of an earlier run.
run reg delete 'HKCU\Software\Ruxbeat' /f >/dev/null 2>&1 || true

run "$program" "$song" 2>"$work/stderr" &
pid=$!
wid="$(wait_for_window 'Ruxbeat - \[demo\.rx\]' 90)" || fail "no window titled 'Ruxbeat - [demo.rx]'"
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid"
sleep 2
xdotool key --clearmodifiers ctrl+p
sleep 2
kill -0 "$pid" 2>/dev/null || fail "ended while playing"
import -window root "$shot"
xdotool key --clearmodifiers ctrl+space
sleep 1
xdotool key --clearmodifiers ctrl+alt+q

status=0
wait_for_exit "$pid" 60 || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
settings="$(run reg query 'HKCU\Software\Ruxbeat' 2>/dev/null | tr -d '\r')"
echo "$settings" | grep -Eq '^ +Width +REG_DWORD +0x' || fail "settings not in the registry: $settings"
[ -n "$(tail -c +4097 "$work/played.wav" | tr -d '\0' | head -c 1)" ] || fail "nothing was played"
rm -rf "$work"
echo "wine smoke: window opened, played, stopped and quit cleanly; screenshot $shot"
