#!/usr/bin/env bash
# Smoke test of the window on a real X server: starts a private Xvfb, opens the demo song,
# plays a pattern (Ctrl+P) through the null output, stops it (Ctrl+Space), quits with
# Ctrl+Alt+Q and expects exit status 0, sound in what was played and the settings written on
# the way out. The output is the capture device: the null output that also keeps a WAV of
# every block it would have played.
#   tests/app/smoke/run-smoke.sh [BUILD_DIR]   (default build/release)
set -euo pipefail
root="$(cd "$(dirname "$0")/../../.." && pwd)"
build="$(cd "${1:-$root/build/release}" && pwd)"
program="$build/src/app/ruxbeat"
song="$build/assets/demo/demo.rx"

# shellcheck source=../../../scripts/start-xvfb.sh
source "$root/scripts/start-xvfb.sh"
unset WAYLAND_DISPLAY
start_xvfb 1280x800

work="$(mktemp -d /tmp/ruxbeat-smoke.XXXXXX)"
export RUXBEAT_CONFIG_DIR="$work/config" RUXBEAT_AUDIO_DEVICE="capture:$work/played.wav" QT_QPA_PLATFORM=xcb
# A data folder of its own: no recovery snapshot left by another run is offered here.
export XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_HOME="$work/data"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

fail() {
  echo "smoke: $*" >&2
  sed 's/^/  ruxbeat: /' "$work/stderr" >&2 || true
  exit 1
}

"$program" "$song" 2>"$work/stderr" &
pid=$!
wid="$(wait_for_window 'Ruxbeat - \[demo\.rx\]' 30)" || fail "no window titled 'Ruxbeat - [demo.rx]'"
# Without a window manager nobody gives the window the keyboard: take it explicitly.
xdotool windowfocus --sync "$wid"

xdotool key --clearmodifiers ctrl+p
sleep 1.5
kill -0 "$pid" 2>/dev/null || fail "ended while playing"
xdotool key --clearmodifiers ctrl+space
sleep 0.5
xdotool key --clearmodifiers ctrl+alt+q

status=0
wait_for_exit "$pid" 20 || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q '^Width=' "$work/config/Ruxbeat/Ruxbeat.ini" || fail "settings not written on close"
# Silence is all zero bytes; a hit leaves some that are not (the header is skipped).
[ -n "$(tail -c +4097 "$work/played.wav" | tr -d '\0' | head -c 1)" ] || fail "nothing was played"
rm -rf "$work"
echo "smoke: window opened, played, stopped and quit cleanly"
