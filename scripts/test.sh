#!/usr/bin/env bash
# Installs what is missing, builds Ruxbeat, and runs every test: the release build, the core
# tests again under AddressSanitizer+UBSan and under ThreadSanitizer, and the song file fuzzer
# for a bounded time.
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
# The window once on a real X server (Xvfb), driven by keys.
bash tests/app/smoke/run-smoke.sh build/release

cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -L core

cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --preset tsan -L core

if [ -f tests/fuzz/CMakeLists.txt ]; then
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs" --target song_file_fuzzer
  bash tests/fuzz/run.sh build/fuzz 60
fi
echo "All tests passed."
