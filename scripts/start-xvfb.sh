# shellcheck shell=bash
# Sourced by the window scripts: start_xvfb WIDTHxHEIGHT starts a private virtual X server
# (Xvfb) of that screen size, points DISPLAY at it and stops it when the calling script exits
# (any clean-up already set, such as the sound server's, still runs).

# shellcheck source=exit-trap.sh
source "$(dirname "${BASH_SOURCE[0]}")/exit-trap.sh"

start_xvfb() {
  local size="${1:-1280x800}" attempt
  # A server that said it was ready has been seen to refuse its first client; one that does
  # not answer is replaced by a fresh one.
  for attempt in 1 2 3; do
    if start_xvfb_once "$size" && xdpyinfo >/dev/null 2>&1; then
      return 0
    fi
    echo "Xvfb on ${DISPLAY:-?} does not answer (attempt $attempt)" >&2
    kill "$RUXBEAT_XVFB_PID" 2>/dev/null || true
    sleep 1
  done
  return 1
}

start_xvfb_once() {
  local size="$1" displayfile
  displayfile="$(mktemp /tmp/ruxbeat-xvfb.XXXXXX)"
  # -displayfd: Xvfb picks a free display number itself and writes it once it accepts clients.
  # In a session of its own, so Ctrl+C reaches the program first; the trap below ends Xvfb.
  # -noreset: a server that resets when its last client leaves (the readiness check below)
  # refuses the program that connects in that moment.
  setsid Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$displayfile" 2>/dev/null &
  RUXBEAT_XVFB_PID=$!
  add_exit_trap "kill $RUXBEAT_XVFB_PID 2>/dev/null"
  for _ in $(seq 1 100); do
    [ -s "$displayfile" ] && break
    sleep 0.05
  done
  if [ ! -s "$displayfile" ]; then
    echo "Xvfb did not start" >&2
    rm -f "$displayfile"
    return 1
  fi
  DISPLAY=":$(head -n1 "$displayfile")"
  export DISPLAY
  rm -f "$displayfile"
}

# wait_for_window TITLE [SECONDS]: prints the id of the first window whose name matches TITLE
# (a regular expression) once it is mapped; fails after SECONDS (default 30).
wait_for_window() {
  local title="$1" limit="${2:-30}" id=""
  for _ in $(seq 1 $((limit * 10))); do
    id="$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n1 || true)"
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || return 1
  echo "$id"
}

# wait_for_exit PID [SECONDS]: waits for the child PID and returns its exit status; kills it
# and returns 124 when it has not ended after SECONDS (default 20).
wait_for_exit() {
  local pid="$1" limit="${2:-20}"
  for _ in $(seq 1 $((limit * 10))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    return 124
  fi
  local status=0
  wait "$pid" || status=$?
  return "$status"
}
