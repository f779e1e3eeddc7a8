# Sourced by the test and demo scripts: makes sure a PulseAudio server with a null sink runs,
# so PortAudio's default output plays somewhere even on a machine without a sound card.
# norewinds=1 matters: without it PortAudio's output stalls for a second at start.
# Sets RUXBEAT_PULSE_STARTED=1 when this script started the server (and stops it on exit).

# shellcheck source=exit-trap.sh
source "$(dirname "${BASH_SOURCE[0]}")/exit-trap.sh"

if ! command -v pulseaudio >/dev/null 2>&1; then
  return 0
fi
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR="$(mktemp -d /tmp/ruxbeat-runtime.XXXXXX)"
  export XDG_RUNTIME_DIR
fi
chmod 700 "$XDG_RUNTIME_DIR"
if ! pactl info >/dev/null 2>&1; then
  # In a session of its own, so Ctrl+C on the demo reaches the player, not the server. At
  # real-time priority where allowed: a server that waits its turn on a busy machine lets its
  # players run dry, and the timing tests would measure the machine instead of the player.
  realtime=""
  if chrt -r 5 true >/dev/null 2>&1; then realtime="chrt -r 5"; fi
  setsid $realtime pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --log-target=stderr \
    --load="module-null-sink sink_name=null rate=44100 channels=2 norewinds=1" \
    --load=module-native-protocol-unix >"$XDG_RUNTIME_DIR/pulse.log" 2>&1 &
  RUXBEAT_PULSE_PID=$!
  export RUXBEAT_PULSE_STARTED=1
  add_exit_trap 'kill $RUXBEAT_PULSE_PID 2>/dev/null'
  for _ in $(seq 1 50); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
  done
  pactl set-default-sink null >/dev/null 2>&1 || true
fi
