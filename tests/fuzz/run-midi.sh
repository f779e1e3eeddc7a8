#!/usr/bin/env bash
# Builds and runs the MIDI file fuzzer for a bounded time on a fresh corpus of seeds: generated
# grooves and a song as our MIDI export writes it (plus any committed under tests/fuzz/midi-corpus).
# Exits non-zero on a crash, leak, timeout or out-of-memory; the input that caused it is kept in
# BUILD_DIR/tests/fuzz/midi-artifacts.
# Usage: tests/fuzz/run-midi.sh BUILD_DIR SECONDS   (BUILD_DIR configured with the `fuzz` preset)
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "Usage: $0 BUILD_DIR SECONDS" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
cmake --build "$build" -j "$(nproc)" --target midi_file_fuzzer make_midi_seeds
fuzzer="$build/tests/fuzz/midi_file_fuzzer"
seeds="$build/tests/fuzz/make_midi_seeds"
artifacts="$build/tests/fuzz/midi-artifacts"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$artifacts"
if [ -d "$here/midi-corpus" ]; then
  cp "$here/midi-corpus/." "$work/corpus/" -R
fi
"$seeds" "$work/corpus"

"$fuzzer" -max_total_time="$seconds" -rss_limit_mb=512 -timeout=5 -max_len=65536 \
  -print_final_stats=1 -artifact_prefix="$artifacts/" "$work/corpus"
echo "midi_file_fuzzer: no failure in $seconds s"
