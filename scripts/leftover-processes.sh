#!/usr/bin/env bash
# Fails when a server or program started by a test run is still running after it: every process
# whose environment carries the run's mark (RUXBEAT_TEST_RUN=MARK) and that is one of the servers
# the tests start (Xvfb, PulseAudio, JACK, Wine and its programs) or one of ours. A process that
# is just ending gets a few seconds.
#   scripts/leftover-processes.sh MARK
set -euo pipefail
mark=${1:?usage: leftover-processes.sh MARK}
servers='^(Xvfb|Xorg|pulseaudio|parecord|jackd|jack_.*|wineserver|wine.*|.*\.exe|ruxbeat.*|xdotool)$'

list() {
  local environ pid comm
  for environ in /proc/[0-9]*/environ; do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    read -r comm 2>/dev/null <"/proc/$pid/comm" || continue
    [[ $comm =~ $servers ]] || continue
    if grep -qzxF "RUXBEAT_TEST_RUN=$mark" "$environ" 2>/dev/null; then
      echo "  $pid $comm: $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
    fi
  done
}

for _ in $(seq 10); do
  left=$(list)
  [ -z "$left" ] && exit 0
  sleep 0.5
done
echo "Processes started by this test run are still running:" >&2
echo "$left" >&2
exit 1
