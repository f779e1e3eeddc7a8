#!/usr/bin/env bash
# The Windows window program, shipped and proven under Wine: cross-builds ruxbeat.exe (with
# ruxbeat-cli.exe and the demo song), makes the portable zip and the installer, checks both under
# Wine (silent install, start from the installed folder, clean uninstall, no missing import) and
# runs the window's smoke test on Xvfb with a screenshot. scripts/windows/test.sh ends with it, on
# the build it made. RUXBEAT_WINDOWS_JOBS sets the build's parallelism (default: every core).
set -euo pipefail
cd "$(dirname "$0")/../.."

# shellcheck source=prepare.sh
source scripts/windows/prepare.sh

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs" --target ruxbeat ruxbeat-cli demo-song
echo "windows ship: built in $((SECONDS - start)) s"
bash scripts/windows/package.sh
bash scripts/windows/check-installer.sh
bash scripts/windows/smoke.sh build/windows/src/app/ruxbeat.exe
echo "windows ship: done in $((SECONDS - start)) s"
wineserver -k || true
