#!/usr/bin/env bash
# Live MIDI on a real JACK server: starts a private dummy server (no sound card), runs the JACK
# MIDI tests against it, and plays the demo song from the command line into JACK's own MIDI
# monitor (jack_midi_dump).
#   tests/midi/run-jack.sh [BUILD_DIR]   (default build/release)
# A server of its own name (JACK_DEFAULT_SERVER) for every run, so parallel runs never meet.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build/release}" && pwd)"

work="$(mktemp -d /tmp/ruxbeat-jack.XXXXXX)"
export JACK_DEFAULT_SERVER="ruxbeat-test-$$-$RANDOM" JACK_NO_AUDIO_RESERVATION=1
export RUXBEAT_AUDIO_DEVICE=null QT_QPA_PLATFORM=offscreen RUXBEAT_CONFIG_DIR="$work/config"

# Real-time scheduling where the system allows it (as JACK is normally run), so that the other
# core's load does not make its cycles wake late; otherwise without.
realtime=--no-realtime
chrt -f 10 true 2>/dev/null && realtime=--realtime
jackd "$realtime" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
jackd_pid=$!
export RUXBEAT_TEST_JACKD_PID=$jackd_pid  # the stall test stops it for a moment
monitor_pid=""
cleanup() {
  [ -n "$monitor_pid" ] && kill "$monitor_pid" 2>/dev/null
  kill "$jackd_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
# shellcheck source=../../scripts/exit-trap.sh
source "$root/scripts/exit-trap.sh"
add_exit_trap cleanup

fail() {
  echo "run-jack: $*" >&2
  sed 's/^/  jackd: /' "$work/jackd.log" >&2 || true
  exit 1
}

# The server answers once its system ports exist.
for _ in $(seq 100); do
  jack_lsp 2>/dev/null | grep -q system: && break
  kill -0 "$jackd_pid" 2>/dev/null || fail "jackd ended at start"
  sleep 0.05
done
jack_lsp 2>/dev/null | grep -q system: || fail "jackd did not answer"

"$build/tests/midi/midi_jack_tests" || fail "JACK MIDI tests failed"

# The command line: the monitor's port is listed as one to play to, and a pattern played to it
# arrives as notes on channel 10 ending with All Notes Off, without a warning.
cli="$build/src/cli/ruxbeat-cli"
jack_midi_dump monitor >"$work/dump.txt" 2>/dev/null &
monitor_pid=$!
for _ in $(seq 100); do
  jack_lsp 2>/dev/null | grep -q '^monitor:' && break
  sleep 0.05
done
"$cli" midi-ports >"$work/ports.txt" || fail "midi-ports failed"
grep -Eq '^out +JACK +monitor:input$' "$work/ports.txt" || fail "midi-ports: $(cat "$work/ports.txt")"
"$cli" play "$build/assets/demo/demo.rx" --pattern 4 --midi-out monitor --no-audio \
  >"$work/play.txt" 2>"$work/play-err.txt" || fail "play failed: $(cat "$work/play-err.txt")"
[ ! -s "$work/play-err.txt" ] || fail "play warned: $(cat "$work/play-err.txt")"
sleep 0.2
kill "$monitor_pid" 2>/dev/null; wait "$monitor_pid" 2>/dev/null || true
monitor_pid=""
ons=$(grep -c ': 99 ' "$work/dump.txt" || true)
offs=$(grep -c ': 89 ' "$work/dump.txt" || true)
[ "$ons" -gt 0 ] || fail "no note arrived: $(head "$work/dump.txt")"
[ "$ons" = "$offs" ] || fail "$ons note-ons but $offs note-offs"
tail -n 1 "$work/dump.txt" | grep -q ': b9 7b 00' || fail "no All Notes Off at the end"
echo "run-jack: passed ($ons notes through the command line)"
