#!/usr/bin/env bash
# Writes screenshots of the window on the demo song, in the fancy and the plain look, at a
# device pixel ratio of 1 and of 2, each on a private virtual display (Xvfb), stopped and while
# the first pattern plays:
#   build/release/screenshots/window-{fancy,plain}-{1,2}x{,-playing}.png
# Builds what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target ruxbeat demo-song

out=build/release/screenshots
mkdir -p "$out"
work="$(mktemp -d /tmp/ruxbeat-shots.XXXXXX)"
# shellcheck source=start-xvfb.sh
source scripts/start-xvfb.sh
unset WAYLAND_DISPLAY
export RUXBEAT_AUDIO_DEVICE=null QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime"
export XDG_DATA_HOME="$work/data"  # no recovery snapshot of another run shows here
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# Logical size of the window; the screen is a little larger so nothing is cut off.
width=1200 height=780

for ratio in 1 2; do
  # One display per ratio, sized for it.
  (
    start_xvfb "$(((width + 40) * ratio))x$(((height + 40) * ratio))"
    for look in fancy plain; do
      config="$work/config-$look-$ratio"
      mkdir -p "$config/Ruxbeat"
      fancy=1
      [ "$look" = plain ] && fancy=0
      printf '[General]\nLeft=0\nTop=0\nWidth=%d\nHeight=%d\nMaximized=0\nUseFancyGraphics=%d\n' \
        "$width" "$height" "$fancy" >"$config/Ruxbeat/Ruxbeat.ini"
      RUXBEAT_CONFIG_DIR="$config" QT_SCALE_FACTOR="$ratio" \
        build/release/src/app/ruxbeat build/release/assets/demo/demo.rx 2>"$work/stderr" &
      pid=$!
      wid="$(wait_for_window 'Ruxbeat - ' 30)" || { cat "$work/stderr" >&2; exit 1; }
      sleep 1  # let it paint
      import -window "$wid" "$out/window-$look-${ratio}x.png"
      # The pattern playing, with the play cursor part-way through it.
      xdotool windowfocus --sync "$wid" key --clearmodifiers ctrl+p
      sleep 1.3
      import -window "$wid" "$out/window-$look-${ratio}x-playing.png"
      xdotool key --clearmodifiers ctrl+space
      sleep 0.3
      xdotool key --clearmodifiers ctrl+alt+q
      wait_for_exit "$pid" 20
      echo "$out/window-$look-${ratio}x.png $out/window-$look-${ratio}x-playing.png"
    done
  )
done
rm -rf "$work"

# The two the desktop's software centres show (the AppStream metadata names them), kept in the
# source tree and kept small: 256 colours without dithering.
mkdir -p data/screenshots
for shot in window-fancy-1x:window-fancy window-plain-1x-playing:window-plain-playing; do
  convert "$out/${shot%%:*}.png" +dither -colors 256 -strip "PNG8:data/screenshots/${shot#*:}.png"
  echo "data/screenshots/${shot#*:}.png"
done
