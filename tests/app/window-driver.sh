# Shared by the scripts that drive the window on a real X server (Xvfb) as a person would: a
# virtual display, settings and data folders of their own with the window at a fixed place and
# size, and the mouse, key and window helpers. Source it with `name` (for messages), `root`,
# `program` and `shots` set; it sets `work`, and `pid` and `wid` once `start` has run.

# shellcheck source=../../scripts/start-xvfb.sh
source "$root/scripts/start-xvfb.sh"
unset WAYLAND_DISPLAY
start_xvfb 1280x820

work="$(mktemp -d "/tmp/ruxbeat-$name.XXXXXX")"
export RUXBEAT_CONFIG_DIR="$work/config" RUXBEAT_AUDIO_DEVICE=null QT_QPA_PLATFORM=xcb
# A data folder of its own: no recovery snapshot left by another run is offered here.
export XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_HOME="$work/data"
mkdir -p "$XDG_RUNTIME_DIR" "$RUXBEAT_CONFIG_DIR/Ruxbeat" && chmod 700 "$XDG_RUNTIME_DIR"
# A fixed place and size, so every control is where the steps click.
printf '[General]\nLeft=0\nTop=0\nWidth=1200\nHeight=780\nMaximized=0\n' \
  >"$RUXBEAT_CONFIG_DIR/Ruxbeat/Ruxbeat.ini"

step=0
pid=""
fail() {
  echo "$name: $*" >&2
  import -window root "$shots/failed.png" 2>/dev/null || true
  sed 's/^/  ruxbeat: /' "$work/stderr" >&2 || true
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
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
# A dialog of the program, by its caption, gets the keyboard.
focus_dialog() {
  local id
  id="$(wait_for_window "^$1\$" 10)" || fail "no dialog \"$1\""
  xdotool windowfocus --sync "$id"
  sleep 0.3
}
# start [ARGUMENTS]: the window, with the keyboard.
start() {
  "$program" "$@" 2>>"$work/stderr" &
  pid=$!
  wid="$(wait_for_window 'Ruxbeat - ' 30)" || fail "no window"
  # Without a window manager nobody gives the window the keyboard: take it explicitly.
  xdotool windowfocus --sync "$wid"
}
# quit: Ctrl+Alt+Q, and the program must end with status 0.
quit() {
  focus_main
  keys ctrl+alt+q
  local status=0
  wait_for_exit "$pid" 20 || status=$?
  [ "$status" -eq 0 ] || fail "exit status $status"
  pid=""
}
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
