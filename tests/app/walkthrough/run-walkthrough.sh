#!/usr/bin/env bash
# A walk through the window as a person would make a song, on a real X server (Xvfb) driven
# by xdotool: open the demo song, add a pattern, place hits, add an instrument from a sample
# file and give it to a track, arrange the sequence, save, export, reopen. A screenshot is kept of every step, and the
# reopened song must equal the saved one, as `ruxbeat-cli info --json` prints them.
#   tests/app/walkthrough/run-walkthrough.sh [BUILD_DIR]   (default build/release)
# Screenshots go to BUILD_DIR/walkthrough/.
set -euo pipefail
root="$(cd "$(dirname "$0")/../../.." && pwd)"
build="$(cd "${1:-$root/build/release}" && pwd)"
program="$build/src/app/ruxbeat"
cli="$build/src/cli/ruxbeat-cli"
demo="$build/assets/demo/demo.rx"
shots="$build/walkthrough"
rm -rf "$shots" && mkdir -p "$shots"

# shellcheck source=../../../scripts/start-xvfb.sh
source "$root/scripts/start-xvfb.sh"
unset WAYLAND_DISPLAY
start_xvfb 1280x820

work="$(mktemp -d /tmp/ruxbeat-walk.XXXXXX)"
export RUXBEAT_CONFIG_DIR="$work/config" RUXBEAT_AUDIO_DEVICE=null QT_QPA_PLATFORM=xcb
# A data folder of its own: no recovery snapshot left by another run is offered here.
export XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_HOME="$work/data"
mkdir -p "$XDG_RUNTIME_DIR" "$RUXBEAT_CONFIG_DIR/Ruxbeat" && chmod 700 "$XDG_RUNTIME_DIR"
# A fixed place and size, so every control is where the steps below click.
printf '[General]\nLeft=0\nTop=0\nWidth=1200\nHeight=780\nMaximized=0\n' \
  >"$RUXBEAT_CONFIG_DIR/Ruxbeat/Ruxbeat.ini"

step=0
pid=""
fail() {
  echo "walkthrough: $*" >&2
  import -window root "$shots/failed.png" 2>/dev/null || true
  sed 's/^/  ruxbeat: /' "$work/stderr" >&2 || true
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  exit 1
}
# shot NAME: a screenshot of the whole screen once the window has caught up.
shot() {
  sleep 0.7
  step=$((step + 1))
  import -window root "$shots/$(printf '%02d' "$step")-$1.png"
}
click() { xdotool mousemove --sync "$1" "$2" click "${3:-1}"; sleep 0.3; }
keys() { xdotool key --clearmodifiers "$@"; sleep 0.3; }
# A closed dialog hands the keyboard back to no one without a window manager.
focus_main() { xdotool windowfocus --sync "$wid"; }
# type_path TEXT: types into the focused field of a file dialog and accepts it.
type_path() {
  sleep 0.8
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 5 "$1"
  keys Return
}
wait_for_file() {
  for _ in $(seq 1 100); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
start() {
  "$program" "$@" 2>>"$work/stderr" &
  pid=$!
  wid="$(wait_for_window 'Ruxbeat - ' 30)" || fail "no window"
  # Without a window manager nobody gives the window the keyboard: take it explicitly.
  xdotool windowfocus --sync "$wid"
}
quit() {
  focus_main
  keys ctrl+alt+q
  local status=0
  wait_for_exit "$pid" 20 || status=$?
  [ "$status" -eq 0 ] || fail "exit status $status"
  pid=""
}

# Where things are in a 1200 x 780 window at (0, 0): the grid's first hit cell (row 1, column
# 1) is centred at (129, 466); cells are 32 pixels.
cell_x() { echo $((129 + 32 * ($1 - 1))); }
cell_y() { echo $((466 + 32 * ($1 - 1))); }

# popup_menu X Y: a right click at (X, Y) that opens a pop-up menu; returns once it shows.
popup_menu() {
  local before
  before="$(xdotool search --onlyvisible --class ruxbeat | wc -l)"
  xdotool mousemove --sync "$1" "$2" click 3
  for _ in $(seq 1 100); do
    [ "$(xdotool search --onlyvisible --class ruxbeat | wc -l)" -gt "$before" ] && return 0
    sleep 0.1
  done
  fail "no pop-up menu at $1, $2"
}

# A dialog of the program, by its caption, gets the keyboard.
focus_dialog() {
  local id
  id="$(wait_for_window "^$1\$" 10)" || fail "no dialog \"$1\""
  xdotool windowfocus --sync "$id"
  sleep 0.3
}

start "$demo"
shot demo-song

# A new pattern: "Add pattern" from the pattern list's pop-up menu (right click on the last
# row). It comes with one track per instrument and a sequence entry at the end.
popup_menu 130 363
keys Down Return
shot pattern-added

# Four hits on its first track, one on every beat.
for column in 1 5 9 13; do click "$(cell_x "$column")" "$(cell_y 1)"; done
shot hits-placed

# A new instrument from a sample file: "Add instrument" from the instrument list's pop-up
# menu (right click below the rows), then a double click on its row opens the instrument
# dialog, where it gets a name and the file typed into its first sample row.
sample="$work/cowbell.wav"
cp "$build/assets/demo/drumsamples/clap.wav" "$sample"
click 1040 305
popup_menu 1040 650
keys Down Down Return
xdotool mousemove --sync 1040 523 click --repeat 2 --delay 80 1
focus_dialog Instrument
keys ctrl+a
xdotool type --delay 5 Cowbell
# The dialog stands centred on the window: its first sample's file name cell is at (600, 376).
# Return loads the typed file and leaves the dialog open; its OK button is at (842, 560).
xdotool mousemove --sync 600 376 click --repeat 2 --delay 80 1
sleep 0.3
xdotool type --delay 5 "$sample"
keys Return
shot instrument-dialog
click 842 560
shot instrument-added

# The first track of the new pattern plays it: right click on the track's heading opens the
# select-instrument dialog; the new instrument is the last one.
click 64 466 3
focus_dialog 'Select instrument'
keys End Return
shot track-instrument

# Arrange the sequence: "Add entry" from the list's pop-up menu below the last row appends the
# current pattern; then drag it by its index to the second place. Sequence rows are 24 pixels,
# the first centred at y = 346; the narrow "Index" column, where a drag starts, is at x = 915.
seq_y() { echo $((346 + 24 * $1)); }
click 940 305
popup_menu 1040 650
keys Down Down Return
shot entry-added
xdotool mousemove --sync 915 "$(seq_y 11)" mousedown 1
for y in $(seq "$(seq_y 11)" -12 "$(seq_y 1)"); do xdotool mousemove --sync 915 "$y"; done
sleep 0.2
xdotool mouseup 1
sleep 0.3
shot entry-moved

# Save as a new file (File menu, "Save song as...").
saved="$work/walk.rx"
focus_main
keys alt+f
keys a
type_path "$saved"
wait_for_file "$saved" || fail "song not saved"
shot saved

# Export to WAV (File menu, "Export to WAV...").
exported="$work/walk.wav"
focus_main
keys F12
type_path "$exported"
wait_for_file "$exported" || fail "nothing exported"
sleep 1
shot exported
# The export log closes by itself a moment after the export.
for _ in $(seq 1 100); do
  xwininfo -root -tree | grep -q '"Export to WAV"' || break
  sleep 0.1
done
focus_main
quit

# Reopen the saved song and save it again under another name: both files must hold the same
# song.
start "$saved"
shot reopened
again="$work/again.rx"
focus_main
keys alt+f
keys a
type_path "$again"
wait_for_file "$again" || fail "reopened song not saved"
quit

# Switching pattern shows the cursor column. A cell picked with Ctrl+click is the selection
# while its pattern stays shown; the next pattern comes up with the column of its position (the
# first step, after opening) selected over all its tracks. Pattern list rows are 18 pixels, the
# first centred at y = 255; a selected cell shows orange in its 2-pixel margin.
start "$saved"
pixel() {
  convert "$1" -crop "1x1+$2+$3" -format '%[fx:int(255*r+.5)],%[fx:int(255*g+.5)],%[fx:int(255*b+.5)]' info:
}
orange=222,89,4
# The left margin of a cell: cells are 32 pixels plus a 1-pixel line.
margin_x() { echo $((129 + 33 * ($1 - 1) - 15)); }
xdotool keydown ctrl
click "$(cell_x 5)" "$(cell_y 2)"
xdotool keyup ctrl
shot cell-picked
last="$shots/$(printf '%02d' "$step")-cell-picked.png"
[ "$(pixel "$last" "$(margin_x 5)" "$(cell_y 2)")" = "$orange" ] || fail "picked cell not selected"
[ "$(pixel "$last" "$(margin_x 1)" "$(cell_y 1)")" != "$orange" ] || fail "cursor kept beside the picked cell"
click 130 273
shot pattern-switched
last="$shots/$(printf '%02d' "$step")-pattern-switched.png"
[ "$(pixel "$last" "$(margin_x 5)" "$(cell_y 2)")" != "$orange" ] || fail "old cell still selected"
for row in 1 2 3; do
  [ "$(pixel "$last" "$(margin_x 1)" "$(cell_y "$row")")" = "$orange" ] ||
    fail "no cursor column on track $row of the switched pattern"
done

# A click below the sequence rows keeps the chosen entry: "Delete entry" from the menu opened
# below the rows then deletes that entry (the fourth, index 3).
click 940 305
click 1040 "$(seq_y 3)"
click 1040 650
shot below-rows-clicked
popup_menu 1040 650
keys Down Down Down Return
shot entry-deleted
deleted="$work/deleted.rx"
focus_main
keys alt+f
keys a
type_path "$deleted"
wait_for_file "$deleted" || fail "song without the entry not saved"
quit

# The hits placed above are in the saved file, and the reopened song equals it.
"$cli" info --json "$saved" >"$work/saved.json"
"$cli" info --json "$again" >"$work/again.json"
python3 - "$work/saved.json" "$work/again.json" <<'PY' || fail "saved and reopened songs differ"
import json, sys
saved, again = (json.load(open(p)) for p in sys.argv[1:3])
new = saved["patterns"][7]
assert new["name"] == "New Drum Pattern", new["name"]
cowbell = saved["instruments"][10]
assert cowbell["name"] == "Cowbell" and cowbell["samples"][0].endswith("cowbell.wav"), cowbell
first = new["tracks"][0]
assert first["instrument"] == 10, first["instrument"]
assert [h["step"] for h in first["hits"]] == [0, 4, 8, 12], first["hits"]
assert all(72 <= h["velocities"][0] <= 120 for h in first["hits"]), first["hits"]
sequence = [(e["pattern"], e["repeats"]) for e in saved["sequence"]]
assert sequence[:3] == [(0, 4), (7, 1), (1, 11)] and sequence[-1] == (7, 1), sequence
assert len(sequence) == 12, sequence
assert saved == again, "songs differ"
PY
"$cli" info --json "$deleted" >"$work/deleted.json"
python3 - "$work/saved.json" "$work/deleted.json" <<'PY' || fail "Delete entry did not delete the chosen entry"
import json, sys
saved, deleted = (json.load(open(p)) for p in sys.argv[1:3])
expected = saved["sequence"][:3] + saved["sequence"][4:]
assert deleted["sequence"] == expected, (deleted["sequence"], expected)
PY
[ "$(head -c 4 "$exported")" = RIFF ] && [ "$(head -c 12 "$exported" | tail -c 4)" = WAVE ] ||
  fail "export is not a WAV file"
rm -rf "$work"
echo "walkthrough: $step steps, screenshots in $shots"
