#!/usr/bin/env bash
# What the command line does when JACK lets it down, on private dummy servers (no sound card):
# MIDI ports that cannot be opened, a JACK client that is not there, a MIDI destination that
# goes away and comes back, and servers stopped while a song plays.
#   tests/midi/run-jack-faults.sh [BUILD_DIR]   (default build/release)
# Every server has a name of its own (JACK_DEFAULT_SERVER), so parallel runs never meet, and is
# stopped by its pid.
set -euo pipefail
# In a /dev/shm of its own where the system allows it: JACK lists its servers there, with room
# for eight, and servers that stop under a test may leave files there that no other run should
# meet.
if [ -z "${RUXBEAT_PRIVATE_SHM:-}" ] && unshare --mount true 2>/dev/null; then
  exec unshare --mount bash -c 'mount -t tmpfs tmpfs /dev/shm && RUXBEAT_PRIVATE_SHM=1 exec bash "$0" "$@"' "$0" "$@"
fi
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build/release}" && pwd)"
cli="$build/src/cli/ruxbeat-cli"
demo="$build/assets/demo/demo.rx"

work="$(mktemp -d /tmp/ruxbeat-jack-faults.XXXXXX)"
export JACK_DEFAULT_SERVER="ruxbeat-faults-$$-$RANDOM" JACK_NO_AUDIO_RESERVATION=1
export RUXBEAT_AUDIO_DEVICE=null QT_QPA_PLATFORM=offscreen RUXBEAT_CONFIG_DIR="$work/config"

# Real-time scheduling where the system allows it (as JACK is normally run), so that the other
# core's load does not make its cycles wake late; otherwise without.
realtime=--no-realtime
chrt -f 10 true 2>/dev/null && realtime=--realtime
# Everything started here (servers, monitors, players), stopped by pid.
others=()
cleanup() {
  for pid in "${others[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  # What the servers stopped mid-play left of their clients.
  rm -f /dev/shm/jack*_"$JACK_DEFAULT_SERVER"*
  rm -rf "$work"
}
# shellcheck source=../../scripts/exit-trap.sh
source "$root/scripts/exit-trap.sh"
add_exit_trap cleanup

fail() {
  echo "run-jack-faults: $*" >&2
  for log in "$work"/*.log; do
    [ -e "$log" ] && sed "s|^|  $(basename "$log" .log): |" "$log" >&2
  done
  exit 1
}

# Waits until `jack_lsp` on server $1 lists a port matching $2.
wait_for_port() {
  for _ in $(seq 200); do
    JACK_DEFAULT_SERVER="$1" jack_lsp 2>/dev/null | grep -q "$2" && return 0
    sleep 0.05
  done
  return 1
}

# Starts a server of its own unique name $1 for a test that stops it; its pid in server_pid.
# Clients get 5 s to answer rather than half a second: on a busy machine a client being opened
# (a sanitized build's, above all) may take longer, and the server then refuses it.
start_server() {
  jackd -n "$1" "$realtime" -t 5000 -d dummy -r 48000 -p 256 >"$work/$1.log" 2>&1 &
  server_pid=$!
  others+=("$server_pid")
  wait_for_port "$1" system: || fail "jackd $1 did not answer"
}

# Waits until the player has started the song: a sanitized build on a machine whose other core
# is busy has once taken over 30 s to start it. $2: what the player says on stderr.
wait_for_playing() {
  for _ in $(seq 1200); do
    grep -q '^Playing ' "$1" && return 0
    sleep 0.05
  done
  fail "play did not start: $(cat "$1") $(cat "$2")"
}

# The clock in nanoseconds, and the milliseconds since such a reading.
now_ns() { date +%s%N; }
ms_since() { echo $((($(now_ns) - $1) / 1000000)); }

start_server "$JACK_DEFAULT_SERVER"

# A pattern played to a monitor ends with one All Notes Off, not one for the stop and another
# when the output closes.
jack_midi_dump monitor >"$work/dump.txt" 2>/dev/null &
monitor_pid=$!
others+=("$monitor_pid")
wait_for_port "$JACK_DEFAULT_SERVER" '^monitor:' || fail "the monitor did not start"
"$cli" play "$demo" --pattern 4 --midi-out monitor --no-audio >"$work/play.txt" \
  2>"$work/play-err.txt" || fail "play failed: $(cat "$work/play-err.txt")"
sleep 0.2
kill "$monitor_pid"
wait "$monitor_pid" 2>/dev/null || true
grep -q ': 99 ' "$work/dump.txt" || fail "no note arrived: $(head "$work/dump.txt")"
alloffs=$(grep -c ': b9 7b 00' "$work/dump.txt" || true)
[ "$alloffs" = 1 ] || fail "All Notes Off sent $alloffs times at the end"

# A MIDI destination that cannot be played to leaves nothing to play without sound: no such
# port, an audio port, and a name two ports share.
jack_midi_dump twin-a >/dev/null 2>&1 &
others+=($!)
jack_midi_dump twin-b >/dev/null 2>&1 &
others+=($!)
wait_for_port "$JACK_DEFAULT_SERVER" '^twin-b:' || fail "the twin monitors did not start"
for port in nosuch system:playback_1 twin; do
  status=0
  "$cli" play "$demo" --pattern 4 --midi-out "$port" --no-audio \
    >"$work/unopened.txt" 2>"$work/unopened-err.txt" || status=$?
  [ "$status" = 1 ] || fail "--midi-out $port without audio: exit $status"
  grep -q '^play: nothing to play to: ' "$work/unopened-err.txt" ||
    fail "--midi-out $port: $(cat "$work/unopened-err.txt")"
  [ ! -s "$work/unopened.txt" ] || fail "--midi-out $port played: $(cat "$work/unopened.txt")"
done

# A JACK client that is not there is refused with the names of those that take audio.
status=0
RUXBEAT_AUDIO_DEVICE=jack:nosuch "$cli" play "$demo" --pattern 4 \
  >"$work/nosuch.txt" 2>"$work/nosuch-err.txt" || status=$?
[ "$status" = 1 ] || fail "jack:nosuch: exit $status"
grep -q 'No output device matches "jack:nosuch": no JACK client named "nosuch" takes audio; these do: system\.' \
  "$work/nosuch-err.txt" || fail "jack:nosuch: $(cat "$work/nosuch-err.txt")"

# A destination that goes away mid-song is reported once, and gets the notes again when a port
# of its name is back.
jack_midi_dump comeback >/dev/null 2>&1 &
comeback_pid=$!
others+=("$comeback_pid")
wait_for_port "$JACK_DEFAULT_SERVER" '^comeback:' || fail "the monitor did not start"
"$cli" play "$demo" --pattern 4 --loop --midi-out comeback --no-audio \
  >"$work/comeback.txt" 2>"$work/comeback-err.txt" &
player_pid=$!
others+=("$player_pid")
wait_for_playing "$work/comeback.txt" "$work/comeback-err.txt"
sleep 1
kill "$comeback_pid"
sleep 1
stdbuf -oL jack_midi_dump comeback >"$work/comeback-dump.txt" 2>/dev/null &
others+=($!)
for _ in $(seq 200); do
  grep -q ': 99 ' "$work/comeback-dump.txt" && break
  sleep 0.05
done
kill -INT "$player_pid"
status=0
wait "$player_pid" || status=$?
[ "$status" = 0 ] || fail "play to a port that came back: exit $status: $(cat "$work/comeback-err.txt")"
[ "$(cat "$work/comeback-err.txt")" = 'play: MIDI output port "comeback:input" has gone; its notes are lost until it comes back' ] ||
  fail "the port went away: $(cat "$work/comeback-err.txt")"
grep -q ': 99 ' "$work/comeback-dump.txt" || fail "no note reached the port that came back"

# A server that stops mid-song stops the playing, with the sound on it and with MIDI only.
for how in audio midi; do
  server="$JACK_DEFAULT_SERVER-$how"
  start_server "$server"
  args=(--pattern 4 --loop)
  device=jack
  if [ "$how" = midi ]; then
    JACK_DEFAULT_SERVER="$server" jack_midi_dump monitor >/dev/null 2>&1 &
    others+=($!)
    wait_for_port "$server" '^monitor:' || fail "the monitor did not start on $server"
    args+=(--midi-out monitor --no-audio)
    device=null
  fi
  JACK_DEFAULT_SERVER="$server" RUXBEAT_AUDIO_DEVICE="$device" "$cli" play \
    "$demo" "${args[@]}" >"$work/lost.txt" 2>"$work/lost-err.txt" &
  player_pid=$!
  others+=("$player_pid")
  wait_for_playing "$work/lost.txt" "$work/lost-err.txt"
  sleep 1
  kill "$server_pid"
  killed=$(now_ns)
  # Played on (looped), it would never end by itself.
  for _ in $(seq 300); do
    kill -0 "$player_pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$player_pid" 2>/dev/null && fail "$how: play went on after the server stopped"
  status=0
  wait "$player_pid" || status=$?
  [ "$status" = 1 ] || fail "$how: the server stopped, play exited $status: $(cat "$work/lost-err.txt")"
  [ "$(cat "$work/lost-err.txt")" = "play: the JACK server stopped" ] ||
    fail "$how: the server stopped: $(cat "$work/lost-err.txt")"
  echo "run-jack-faults: $how: play ended $(ms_since "$killed") ms after the server was stopped"
  grep -q '^Stopped after ' "$work/lost.txt" || fail "$how: $(cat "$work/lost.txt")"
done
echo "run-jack-faults: passed"
