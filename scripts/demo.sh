#!/usr/bin/env bash
# Installs what is missing, builds Ruxbeat, renders the bundled demo song to WAV and plays it on
# the audio output. Arguments go to the play command (for example --loop).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

cli=build/release/src/cli/ruxbeat-cli
song=build/release/assets/demo/demo.rx
"$cli" render "$song" -o build/release/demo.wav --force
echo "Rendered to build/release/demo.wav"

# Without a sound card, play into a PulseAudio null sink instead of failing.
if [ -z "${RUXBEAT_AUDIO_DEVICE:-}" ] && ! ls /dev/snd/pcm* >/dev/null 2>&1; then
  # shellcheck source=start-pulse.sh
  source scripts/start-pulse.sh
fi
# Not exec: a sound server started above is stopped when this script exits.
"$cli" play "$song" "$@"
