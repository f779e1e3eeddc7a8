#!/usr/bin/env bash
# Installs what is missing, builds Ruxbeat, and runs every test: the release programs in a real
# window, as a package and against kill -9; every unit test under AddressSanitizer+UBSan; the core
# tests under ThreadSanitizer; the song and MIDI file fuzzers for a bounded time; the Windows
# build under Wine. After each sanitizer build's run the tests that depend on timing or threads
# (label `concurrency`) run up to three times more, so a flaky one shows here rather than after
# it lands.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen
unset DISPLAY
# Every process this run starts inherits this mark, so the end of the run can tell which of the
# servers still running are its own leftovers.
export RUXBEAT_TEST_RUN="$$-$(date +%s%N)"
# shellcheck source=start-pulse.sh
source scripts/start-pulse.sh

# JACK lists its servers in /dev/shm with room for eight, and keeps the place of one that was
# killed outright for good: with no server running, such a list holds nothing but those.
if ! pgrep -x jackd >/dev/null 2>&1 && ! pgrep -x jackdbus >/dev/null 2>&1; then
  rm -f /dev/shm/jack-shm-registry
fi

jobs=$(nproc)
# Each step's wall time, so the log shows where a slow run spends it.
step_start=$SECONDS
step() {
  echo "== $1 ($((SECONDS - step_start)) s since the start)"
}

step "release build"
cmake --preset release >/dev/null
# The programs, what is installed with them, and the crash soak's driver: what the steps below
# run from the release build. The unit tests run once, in the AddressSanitizer build further on;
# building them here as well would nearly double this build.
cmake --build --preset release -j "$jobs" --target installables app_recovery_soak_bench
step "install tests"
ctest --preset release -L install
step "window on X"
# The window once on a real X server (Xvfb), driven by keys.
bash tests/app/smoke/run-smoke.sh build/release
# A song made, saved, reopened and exported through the window, by mouse and keys.
bash tests/app/walkthrough/run-walkthrough.sh build/release
# The Debian package of this build: validated, installed, used with the build out of reach, purged.
bash scripts/test-package.sh build/release
step "recovery"
# Unsaved work against kill -9: the crash soak, then recovery through the window.
bash tests/soak/run-recovery-soak.sh build/release 50
bash tests/app/recovery/run-recovery.sh build/release

step "asan build"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
step "asan tests"
ctest --preset asan -L 'core|cli|app|graphics'
ctest --preset asan -L concurrency --repeat until-fail:3

step "tsan build"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
step "tsan tests"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp"
ctest --preset tsan -L core
ctest --preset tsan -L concurrency --repeat until-fail:3
unset TSAN_OPTIONS

step "fuzz"
if [ -f tests/fuzz/CMakeLists.txt ]; then
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs" --target song_file_fuzzer
  bash tests/fuzz/run.sh build/fuzz 60
  bash tests/fuzz/run.sh build/fuzz 45 midi
fi
step "windows"
# The Windows build (MinGW-w64), its tests under Wine, and its installer.
bash scripts/windows/test.sh
step "leftovers"
# The servers the steps started (Xvfb, PulseAudio, JACK, Wine) and the programs they drove must
# all be gone by now; the sound server this script started is stopped first, as its exit would.
if [ -n "${RUXBEAT_PULSE_STARTED:-}" ]; then
  kill "$RUXBEAT_PULSE_PID" 2>/dev/null || true
  wait "$RUXBEAT_PULSE_PID" 2>/dev/null || true
fi
bash scripts/leftover-processes.sh "$RUXBEAT_TEST_RUN"
step "end"
echo "All tests passed."
