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

name=walkthrough
# shellcheck source=../window-driver.sh
source "$root/tests/app/window-driver.sh"

wait_for_file() {
  for _ in $(seq 1 100); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# Where things are in a 1200 x 780 window at (0, 0): the grid's first hit cell (row 1, column
# 1) is centred at (129, 466); cells are 32 pixels.
cell_x() { echo $((129 + 32 * ($1 - 1))); }
cell_y() { echo $((466 + 32 * ($1 - 1))); }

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
