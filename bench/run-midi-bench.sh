#!/usr/bin/env bash
# Runs the MIDI timing benchmarks (MIDI beside the null output's sound, MIDI beside our JACK
# sound, pads to sound) on a private dummy JACK server (real-time where the system allows, as
# JACK is normally run).
#   bench/run-midi-bench.sh [BUILD_DIR] [SECONDS]   (default build/release, 600; or 60)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build/release}" && pwd)"
seconds="${2:-600}"
export JACK_DEFAULT_SERVER="ruxbeat-bench-$$" JACK_NO_AUDIO_RESERVATION=1
realtime=--no-realtime
chrt -f 10 true 2>/dev/null && realtime=--realtime
jackd "$realtime" -d dummy -r 48000 -p 256 >/dev/null 2>&1 &
jackd_pid=$!
# shellcheck source=../scripts/exit-trap.sh
source "$root/scripts/exit-trap.sh"
add_exit_trap 'kill "$jackd_pid" 2>/dev/null; wait "$jackd_pid" 2>/dev/null'
for _ in $(seq 100); do
  jack_lsp 2>/dev/null | grep -q system: && break
  sleep 0.05
done
"$build/bench/midi_timing_bench" --benchmark_filter="/$seconds/"
