#!/usr/bin/env bash
# Renders the PNG sizes of the application and song icons from their hand-written SVGs in
# data/icons/hicolor/scalable. Run it after changing an SVG and commit the PNGs: the build
# itself needs no SVG renderer. Needs rsvg-convert (librsvg2-bin) and optipng when present.
set -euo pipefail
cd "$(dirname "$0")/../data/icons/hicolor"

for kind in apps mimetypes; do
  for svg in scalable/"$kind"/*.svg; do
    name="$(basename "$svg" .svg)"
    for size in 16 24 32 48 64 128 256; do
      mkdir -p "${size}x${size}/$kind"
      png="${size}x${size}/$kind/$name.png"
      rsvg-convert -w "$size" -h "$size" "$svg" -o "$png"
      if command -v optipng >/dev/null; then optipng -quiet -o7 -strip all "$png"; fi
      echo "$png"
    done
  done
done
