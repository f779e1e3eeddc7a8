#!/usr/bin/env bash
# Runs one of the fuzzers for a bounded time on a fresh corpus of seeds written by its seed
# writer (plus any committed beside this script). Exits non-zero on a crash, leak, timeout or
# out-of-memory; the input that caused it is kept in BUILD_DIR/tests/fuzz/.
#   tests/fuzz/run.sh BUILD_DIR SECONDS [song|midi]   (BUILD_DIR configured with the `fuzz` preset)
# song: the song file reader, seeds from the song file writer (default).
# midi: the MIDI file reader and import, seeds of generated grooves and our own MIDI export.
set -euo pipefail
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "Usage: $0 BUILD_DIR SECONDS [song|midi]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
seconds=$2
kind=${3:-song}
here=$(cd "$(dirname "$0")" && pwd)
case "$kind" in
  song) fuzzer=song_file_fuzzer seeds=make_song_seeds corpus=corpus artifacts=artifacts
    limits=() ;;
  midi) fuzzer=midi_file_fuzzer seeds=make_midi_seeds corpus=midi-corpus artifacts=midi-artifacts
    limits=(-max_len=65536) ;;
  *) echo "Unknown fuzzer: $kind" >&2; exit 2 ;;
esac
cmake --build "$build" -j "$(nproc)" --target "$fuzzer" "$seeds"
artifacts="$build/tests/fuzz/$artifacts"

work=$(mktemp -d)
# shellcheck source=../../scripts/exit-trap.sh
source "$here/../../scripts/exit-trap.sh"
add_exit_trap 'rm -rf "$work"'
mkdir -p "$work/corpus" "$artifacts"
if [ -d "$here/$corpus" ]; then
  cp "$here/$corpus/." "$work/corpus/" -R
fi
"$build/tests/fuzz/$seeds" "$work/corpus"

# Every input builds and frees whole songs; a smaller quarantine keeps AddressSanitizer well
# inside the memory limit while it still catches use after free.
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=64}"

"$build/tests/fuzz/$fuzzer" -max_total_time="$seconds" -rss_limit_mb=512 -timeout=5 \
  "${limits[@]}" -print_final_stats=1 -artifact_prefix="$artifacts/" "$work/corpus"
echo "$fuzzer: no failure in $seconds s"
