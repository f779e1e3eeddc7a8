#!/usr/bin/env bash
# Installs what is missing, builds Ruxbeat and opens its window on the demo song. Arguments go
# to the program. Without a display the window opens on a virtual one (Xvfb), where
# scripts/screenshots.sh shows how to capture it; without a sound card it plays into a
# PulseAudio null sink.
#
#   bash scripts/run.sh --cli [ARGS]   the command-line demo instead (scripts/demo.sh)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--cli" ]; then
  shift
  exec bash scripts/demo.sh "$@"
fi

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target ruxbeat demo-song

if [ -z "${RUXBEAT_AUDIO_DEVICE:-}" ] && ! ls /dev/snd/pcm* >/dev/null 2>&1; then
  # shellcheck source=start-pulse.sh
  source scripts/start-pulse.sh
fi
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR="$(mktemp -d /tmp/ruxbeat-runtime.XXXXXX)"
  export XDG_RUNTIME_DIR
fi
# shellcheck source=start-xvfb.sh
source scripts/start-xvfb.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  start_xvfb 1280x800
  echo "No display: the window runs on the virtual display $DISPLAY (Ctrl+C ends it)."
fi
# Not exec: the servers started above are stopped when this script exits.
build/release/src/app/ruxbeat build/release/assets/demo/demo.rx "$@"
