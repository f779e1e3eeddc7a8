#!/usr/bin/env bash
# Installs what is missing, builds Ruxbeat and plays its bundled demo on the audio output.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

# Without a sound card, play into a PulseAudio null sink instead of failing.
if [ -z "${RUXBEAT_AUDIO_DEVICE:-}" ] && ! ls /dev/snd/pcm* >/dev/null 2>&1; then
  # shellcheck source=start-pulse.sh
  source scripts/start-pulse.sh
fi
exec build/release/src/cli/ruxbeat-cli groove --kit build/release/assets/demo-kit "$@"
