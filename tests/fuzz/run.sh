#!/usr/bin/env bash
# Runs the song file fuzzer for a bounded time on a fresh corpus of seeds written by the song
# file writer (plus any committed under tests/fuzz/corpus). Exits non-zero on a crash, leak,
# timeout or out-of-memory; the input that caused it is kept in BUILD_DIR/tests/fuzz/artifacts.
# Usage: tests/fuzz/run.sh BUILD_DIR SECONDS
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "Usage: $0 BUILD_DIR SECONDS" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
fuzzer="$build/tests/fuzz/song_file_fuzzer"
seeds="$build/tests/fuzz/make_song_seeds"
artifacts="$build/tests/fuzz/artifacts"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$artifacts"
if [ -d "$here/corpus" ]; then
  cp "$here/corpus/." "$work/corpus/" -R
fi
"$seeds" "$work/corpus"

# Every input builds and frees whole songs; a smaller quarantine keeps AddressSanitizer well
# inside the memory limit while it still catches use after free.
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=64}"

"$fuzzer" -max_total_time="$seconds" -rss_limit_mb=512 -timeout=5 -print_final_stats=1 \
  -artifact_prefix="$artifacts/" "$work/corpus"
echo "song_file_fuzzer: no failure in $seconds s"
