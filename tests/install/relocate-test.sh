#!/usr/bin/env bash
# An installed tree moved to another folder still finds its demo song and kit, and no file in
# it names the build or source folder.
# Usage: relocate-test.sh CMAKE BUILD-DIR SOURCE-DIR
set -euo pipefail
cmake=$1 build=$2 source=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cmake" --install "$build" --prefix "$work/first" --strip >/dev/null
mv "$work/first" "$work/moved"
root="$work/moved"

# The command-line tool plays the kit it finds beside itself.
out=$(RUXBEAT_AUDIO_DEVICE=null "$root/bin/ruxbeat-cli" groove --bars 1)
grep -qF "from $root/share/ruxbeat/demo/drumsamples" <<<"$out" || {
  echo "FAIL: groove did not find the moved kit: $out" >&2
  exit 1
}
# The demo song's samples are found beside it.
info=$("$root/bin/ruxbeat-cli" info "$root/share/ruxbeat/demo/demo.rx")
grep -qF "Ruxbeat Demo" <<<"$info" || { echo "FAIL: info: $info" >&2; exit 1; }

# Paths into the build folder or to the source tree's own files. The bare source folder is not
# a pattern: its name may well be "ruxbeat", which every installed file may rightly contain.
patterns=(-e "$(realpath "$build")/")
for entry in "$(realpath "$source")"/*; do
  patterns+=(-e "$entry")
done
if found=$(grep -rlF "${patterns[@]}" "$root"); then
  echo "FAIL: build paths inside installed files:" >&2
  echo "$found" >&2
  exit 1
fi
echo "The moved install found its demo; no build path in $(find "$root" -type f | wc -l) files."
