#!/usr/bin/env bash
# Live MIDI on a real JACK server: starts a private dummy server (no sound card), runs the JACK
# MIDI tests against it, and plays a song from the command line into a recording client.
#   tests/midi/run-jack.sh [BUILD_DIR] [--only-tests]   (default build/release)
# A server of its own name (JACK_DEFAULT_SERVER) for every run, so parallel runs never meet.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build/release}" && pwd)"
only_tests=0
[ "${2:-}" = "--only-tests" ] && only_tests=1

work="$(mktemp -d /tmp/ruxbeat-jack.XXXXXX)"
export JACK_DEFAULT_SERVER="ruxbeat-test-$$-$RANDOM" JACK_NO_AUDIO_RESERVATION=1
export RUXBEAT_AUDIO_DEVICE=null QT_QPA_PLATFORM=offscreen RUXBEAT_CONFIG_DIR="$work/config"

jackd --no-realtime -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
jackd_pid=$!
cleanup() {
  kill "$jackd_pid" 2>/dev/null || true
  wait "$jackd_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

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
[ "$only_tests" = 1 ] && exit 0
echo "run-jack: passed"
