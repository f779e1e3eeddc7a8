#!/usr/bin/env bash
# Installs what is missing, builds Ruxbeat, and runs every test: the release build, the core,
# command-line, window and graphics tests again under AddressSanitizer+UBSan, the core tests under
# ThreadSanitizer, and the song file fuzzer for a bounded time. After each build's run the tests
# that depend on timing or threads (label `concurrency`) run up to three times more, so a flaky
# one shows here rather than after it lands.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen
unset DISPLAY
# shellcheck source=start-pulse.sh
source scripts/start-pulse.sh

jobs=$(nproc)

cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
ctest --preset release
ctest --preset release -L concurrency --repeat until-fail:3
# The window once on a real X server (Xvfb), driven by keys.
bash tests/app/smoke/run-smoke.sh build/release
# A song made, saved, reopened and exported through the window, by mouse and keys.
bash tests/app/walkthrough/run-walkthrough.sh build/release
# The Debian package of this build: validated, installed, used with the build out of reach, purged.
bash scripts/test-package.sh build/release
# Unsaved work against kill -9: the crash soak, then recovery through the window.
bash tests/soak/run-recovery-soak.sh build/release 50
bash tests/app/recovery/run-recovery.sh build/release

cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -L 'core|cli|app|graphics'
ctest --preset asan -L concurrency --repeat until-fail:3

cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp"
ctest --preset tsan -L core
ctest --preset tsan -L concurrency --repeat until-fail:3
unset TSAN_OPTIONS

if [ -f tests/fuzz/CMakeLists.txt ]; then
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs" --target song_file_fuzzer
  bash tests/fuzz/run.sh build/fuzz 60
  bash tests/fuzz/run.sh build/fuzz 45 midi
fi
# The Windows build (MinGW-w64), its tests under Wine, and its installer.
bash scripts/windows/test.sh
echo "All tests passed."
