#!/usr/bin/env bash
# Crash recovery through the window on a real X server (Xvfb), driven by xdotool, as a person
# would meet it: a saved song gets more hits, the window is killed with kill -9, the next start
# offers the unsaved work, "Recover" opens it marked as changed under its own file name, and
# Ctrl+S saves it there; a song never saved is killed too and comes back through "Save as...".
# The saved files must hold exactly the hits placed on screen, as `ruxbeat-cli info --json`
# prints them, and nothing is offered once all is saved.
#   tests/app/recovery/run-recovery.sh [BUILD_DIR]   (default build/release)
# Screenshots go to BUILD_DIR/recovery/.
set -euo pipefail
root="$(cd "$(dirname "$0")/../../.." && pwd)"
build="$(cd "${1:-$root/build/release}" && pwd)"
program="$build/src/app/ruxbeat"
cli="$build/src/cli/ruxbeat-cli"
shots="$build/recovery"
rm -rf "$shots" && mkdir -p "$shots"

name=recovery
# shellcheck source=../window-driver.sh
source "$root/tests/app/window-driver.sh"
snapshots="$XDG_DATA_HOME/Ruxbeat/Ruxbeat/recovery"

# crash: kill -9 once the snapshot of the last edit is surely on the disk (2 s after an edit).
crash() {
  sleep 3
  kill -9 "$pid"
  wait "$pid" 2>/dev/null || true
  pid=""
}
# field FILE EXPR: a value of the song as `ruxbeat-cli info --json` prints it (EXPR in Python,
# of `song`); the steps of a track's hits print as "0 4 8".
field() {
  "$cli" info --json "$1" | python3 -c '
import json, sys
song = json.load(sys.stdin)
value = eval(sys.argv[1])
print(" ".join(str(h["step"]) for h in value) if isinstance(value, list) else value)' "$2"
}
# The first track of the pattern added below (the demo song has 7).
hits() { field "$1" 'song["patterns"][7]["tracks"][0]["hits"]'; }
wait_for_field() {
  for _ in $(seq 1 100); do
    [ -s "$1" ] && [ "$(field "$1" "$2" 2>/dev/null)" = "$3" ] && return 0
    sleep 0.1
  done
  fail "$1: $2 is \"$(field "$1" "$2" 2>/dev/null || true)\", not \"$3\""
}
wait_for_hits() { wait_for_field "$1" 'song["patterns"][7]["tracks"][0]["hits"]' "$2"; }

# The grid's hit cells in a 1200 x 780 window at (0, 0): row 1, column 1 is centred at
# (129, 466); cells are 32 pixels.
cell() { click $((129 + 32 * ($1 - 1))) 466; }

# 1. A saved song (a copy of the demo song) gets a pattern with four hits and is saved; two
# more hits are not saved when the window is killed.
mkdir -p "$work/song"
cp -r "$build/assets/demo/drumsamples" "$work/song/"
song="$work/song/beat.rx"
cp "$build/assets/demo/demo.rx" "$song"
start "$song"
# "Add pattern" from the pattern list's pop-up menu: the new pattern is current.
popup_menu 130 363
keys Down Return
for column in 1 5 9 13; do cell "$column"; done
focus_main
keys ctrl+s
wait_for_hits "$song" "0 4 8 12"
focus_main
cell 3
cell 7
shot unsaved-hits
crash
[ "$(hits "$song")" = "0 4 8 12" ] || fail "the song file changed without a save"
# Nothing of the snapshot lies beside the song or among its backups.
[ -z "$(find "$work/song" -name '*rxsnap*')" ] || fail "snapshot files beside the song"

# 2. The next start offers it; Recover opens it as modified under its own name; Ctrl+S saves.
start
focus_dialog 'Recover unsaved songs'
shot offered
keys Return
wait_for_window 'Ruxbeat - \[beat\.rx \*\]' 10 >/dev/null || fail "not recovered as a modified beat.rx"
shot recovered
focus_main
keys ctrl+s
wait_for_hits "$song" "0 2 4 6 8 12"
wait_for_window 'Ruxbeat - \[beat\.rx\]' 10 >/dev/null || fail "still marked after saving"
shot saved
quit
[ -z "$(ls -A "$snapshots" 2>/dev/null | grep -v '\.lock$' || true)" ] ||
  fail "snapshots left after saving: $(ls "$snapshots")"

# 3. A song never saved (its name changed): killed, then saved from the recovery dialog with
# "Save as...".
start
click 1040 249
keys ctrl+a
xdotool type --delay 5 Rescued
keys Return
shot never-saved
crash
start
focus_dialog 'Recover unsaved songs'
shot offered-never-saved
rescued="$work/rescued.rx"
keys alt+s
type_path "$rescued"
wait_for_field "$rescued" 'song["name"]' Rescued
# The dialog closed with its last snapshot answered; the window is the new song it started on.
wid="$(wait_for_window 'Ruxbeat - \[New Song\]' 10)" || fail "no window after the dialog"
shot rescued
quit

# 4. All is saved: the next start offers nothing.
start
sleep 2
xdotool search --onlyvisible --name '^Recover unsaved songs$' >/dev/null 2>&1 &&
  fail "a dialog offered work that was saved"
quit
rm -rf "$work"
echo "recovery: $step steps, screenshots in $shots"
