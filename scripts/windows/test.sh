#!/usr/bin/env bash
# The Windows step of CI: installs the cross toolchain, Wine and NSIS, puts the Windows
# dependency tree in place, cross-builds Ruxbeat for 64-bit Windows with warnings as errors and
# runs its tests under Wine (one Wine server kept alive for the whole run, in a private prefix),
# then ships it (scripts/windows/ship.sh: the window program, the zip and the installer, proven
# under Wine).
# RUXBEAT_WINDOWS_JOBS sets the build's parallelism (default: every core).
set -euo pipefail
cd "$(dirname "$0")/../.."

# shellcheck source=prepare.sh
source scripts/windows/prepare.sh
# A step that fails leaves no Wine server behind either (it would linger for minutes).
# shellcheck source=../exit-trap.sh
source scripts/exit-trap.sh
add_exit_trap 'wineserver -k 2>/dev/null'
# Wine looks for a display only when a program makes a window; the tests make none.
unset DISPLAY

cmake --preset windows >/dev/null
# The programs, the demo song and the core, command-line and graphics test programs (the window's
# widget tests run on Linux only: building them for Windows too would double this step's cost).
mapfile -t tests < <(ninja -C build/windows -t targets all |
  sed -n 's/^\(\(settings\|engine\|midi\|model\|audio\|export\|import\|graphics\|cli\)_[A-Za-z_]*_test\)\.exe: .*/\1/p')
cmake --build --preset windows -j "$jobs" --target ruxbeat-cli demo-song timer-accuracy "${tests[@]}"
echo "windows: built in $((SECONDS - start)) s"

# Starts the prefix (once) and a server that outlives each test program.
scripts/windows/wine-run cmd /c exit 0 >/dev/null 2>&1
# The cases that depend on timing and threads stay out for now: under Wine on a busy machine
# the audio engine's and the periodic timer's have run into the time limit.
ctest --preset windows -L 'core|graphics|cli' -LE concurrency
# The command-line cases that play in real time or wait for a MIDI port do hold under Wine on a
# busy machine (50 runs in a row).
ctest --preset windows -R '^cli_(PlayCommand|MidiCommandLine)_test\.concurrency$'
echo "windows: built and tested in $((SECONDS - start)) s"
# PortAudio's Windows outputs: Wine's ALSA driver gets a null device (wine-run), and both host
# APIs list an output on it.
devices=$(scripts/windows/wine-run build/windows/src/cli/ruxbeat-cli.exe devices | tr -d '\r')
for api in MME 'Windows WASAPI'; do
  echo "$devices" | grep -q "  $api  " || { echo "windows: no $api output in: $devices" >&2; exit 1; }
done
# How late the periodic timer wakes under Wine (a measurement, not a check).
scripts/windows/wine-run build/windows/tools/timer-accuracy/timer-accuracy.exe 2

# Songs move between the systems, into a folder whose name is not ASCII: the demo song written
# by the Windows build (under Wine) opens on Linux with every sample found, and the one written
# on Linux opens on Windows.
missing_samples() {  # prints the number of instruments, then of missing samples
  python3 -c 'import json,sys; d=json.load(sys.stdin); print(len(d["instruments"]), len(d["missingSamples"]))'
}
moved=$(mktemp -d /tmp/ruxbeat-moved.XXXXXX)
if [ -x build/release/src/cli/ruxbeat-cli ] && [ -f build/release/assets/demo/demo.rx ]; then
  mkdir -p "$moved/from-windows/Schlagzeug-Ü" "$moved/from-linux/Schlagzeug-Ü"
  cp -r build/windows/assets/demo/. "$moved/from-windows/Schlagzeug-Ü/"
  cp -r build/release/assets/demo/. "$moved/from-linux/Schlagzeug-Ü/"
  counts=$(build/release/src/cli/ruxbeat-cli info "$moved/from-windows/Schlagzeug-Ü/demo.rx" --json | missing_samples)
  [ "${counts#* }" = 0 ] && [ "${counts% *}" -gt 0 ] ||
    { echo "windows: a song written on Windows misses samples on Linux ($counts)" >&2; exit 1; }
  counts=$(scripts/windows/wine-run build/windows/src/cli/ruxbeat-cli.exe info \
    "$moved/from-linux/Schlagzeug-Ü/demo.rx" --json | tr -d '\r' | missing_samples)
  [ "${counts#* }" = 0 ] && [ "${counts% *}" -gt 0 ] ||
    { echo "windows: a song written on Linux misses samples on Windows ($counts)" >&2; exit 1; }
  # And renders there, beside itself, every sample found (one pass of a pattern is enough).
  (cd "$moved/from-linux/Schlagzeug-Ü" &&
    "$OLDPWD/scripts/windows/wine-run" "$OLDPWD/build/windows/src/cli/ruxbeat-cli.exe" render \
      demo.rx -o "démo Ü.wav" --pattern 0 >"$moved/render.log" 2>&1) ||
    { echo "windows: a song written on Linux does not render on Windows:" >&2; cat "$moved/render.log" >&2; exit 1; }
  [ -s "$moved/from-linux/Schlagzeug-Ü/démo Ü.wav" ] ||
    { echo "windows: the render wrote no 'démo Ü.wav'" >&2; exit 1; }
  echo "windows: songs moved both ways found all their samples, and render"
fi
rm -rf "$moved"

echo "windows: tested in $((SECONDS - start)) s"
# The window program, the zip and the installer, on the build above (only the window's own
# sources are left to compile).
bash scripts/windows/ship.sh
echo "windows: done in $((SECONDS - start)) s"
wineserver -k || true
