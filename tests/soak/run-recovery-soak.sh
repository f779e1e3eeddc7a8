#!/usr/bin/env bash
# The crash soak of autosave and recovery (bench/app_recovery_soak_bench.cpp): RUNS children
# running the window's logic are killed with SIGKILL at random moments, inside snapshot writes
# and inside saves, and what the next start would recover is checked. Two lanes run side by
# side; CI runs 50 (about a minute), the figures in the notes come from 1,000.
#   tests/soak/run-recovery-soak.sh [BUILD_DIR] [RUNS]   (default build/release, 50)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build/release}" && pwd)"
runs="${2:-50}"
soak="$build/bench/app_recovery_soak_bench"
[ -x "$soak" ] || cmake --build "$build" --target app_recovery_soak_bench
export QT_QPA_PLATFORM=offscreen
"$soak" --runs "$runs" --jobs 2
