#!/usr/bin/env bash
# Makes the Debian package from the release build scripts/test.sh has just built (no second
# build), checks it and its desktop metadata with Debian's and the desktop's validators,
# installs it, uses the installed programs with the build folder out of reach, and purges it.
#   bash scripts/test-package.sh [BUILD]     BUILD defaults to build/release
# Needs root (or sudo) to install; leaves build/release/package/ with the .deb, the window's
# screenshot and the list of installed files with their sizes.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
started=$SECONDS
step() { echo "== $* ($((SECONDS - started)) s)"; }

# The package installs under /usr, and the manual pages say so: a changed prefix regenerates
# only them.
# cpack then installs what the line after builds, not the whole tree again.
cmake -S . -B "$build" -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$build" --target installables >/dev/null
out="$build/package"
rm -rf "$out" && mkdir -p "$out"
step "cpack"
(cd "$build" && cpack -G DEB -B "$PWD/package" >/dev/null)
deb=$(ls "$out"/ruxbeat_*.deb)
rm -rf "$out/_CPack_Packages"

step "source tarball"
# It holds every file of the checkout (nothing of the build or of git) and configures on its
# own in a folder of its own.
(cd "$build" && cpack --config CPackSourceConfig.cmake -B "$PWD/package" >/dev/null)
rm -rf "$out/_CPack_Packages"
tarball=$(ls "$out"/ruxbeat-*.tar.gz)
top=$(basename "$tarball" .tar.gz)
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  if ! differences=$(diff \
    <(git ls-files | grep -v '^\.ci/' | while read -r f; do [ -e "$f" ] && echo "$f"; done | sort) \
    <(tar -tzf "$tarball" | grep -v '/$' | sed "s|^$top/||" | sort)); then
    echo "FAIL: the source tarball differs from the checkout (< only in the checkout):" >&2
    head -20 <<<"$differences" >&2
    exit 1
  fi
fi
unpacked=$(mktemp -d /tmp/ruxbeat-source.XXXXXX)
tar -xzf "$tarball" -C "$unpacked"
cmake -S "$unpacked/$top" -B "$unpacked/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
rm -rf "$unpacked"

step "validators"
desktop-file-validate data/io.github.ruxbeat.Ruxbeat.desktop
# The screenshots' addresses are those of the published repository, out of reach here.
appstreamcli validate --pedantic --no-net "$build/data/io.github.ruxbeat.Ruxbeat.metainfo.xml"
lintian --fail-on error,warning --display-info "$deb"

step "install"
$SUDO apt-get install -y -qq "./$deb" >/dev/null
dpkg-query -L ruxbeat | while read -r f; do if [ -f "$f" ] && [ ! -L "$f" ]; then echo "$f"; fi; done |
  sort >"$out/installed-files.txt"
xargs -a "$out/installed-files.txt" stat -c '%s %n' >"$out/installed-sizes.txt"
# Whatever happens next, the package goes again and the build folder comes back.
aside="$build.out-of-reach"
cleanup() {
  $SUDO apt-get purge -y -qq ruxbeat >/dev/null 2>&1 || true
  if [ -d "$aside" ]; then mv "$aside" "$build"; fi
}
# shellcheck source=exit-trap.sh
source scripts/exit-trap.sh
add_exit_trap cleanup
mv "$build" "$aside"
work=$(mktemp -d /tmp/ruxbeat-package.XXXXXX)
export RUXBEAT_AUDIO_DEVICE=null RUXBEAT_CONFIG_DIR="$work/config"
# A data folder of its own: no recovery snapshot left by another run is offered here.
export XDG_DATA_HOME="$work/data"
export XDG_RUNTIME_DIR="$work/runtime" && mkdir -m 700 "$XDG_RUNTIME_DIR"
demo=/usr/share/ruxbeat/demo/demo.rx
fail() { echo "FAIL: $*" >&2; exit 1; }

step "the installed programs"
version=$(sed -n 's/^project(Ruxbeat VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ "$(/usr/bin/ruxbeat-cli --version)" = "ruxbeat-cli $version" ] || fail "ruxbeat-cli --version"
/usr/bin/ruxbeat-cli render "$demo" -o "$work/demo.wav" >/dev/null
seconds=$(soxi -D "$work/demo.wav" 2>/dev/null)
awk -v s="$seconds" 'BEGIN { exit !(s > 60) }' || fail "the rendered demo lasts $seconds s"
man -P cat ruxbeat-cli 2>/dev/null | grep -q "ruxbeat-cli render SONG.rx" || fail "man ruxbeat-cli"
man -P cat ruxbeat 2>/dev/null | grep -q "Open demo song" || fail "man ruxbeat"
# The completion bash loads by itself for the command.
[ -f /usr/share/bash-completion/completions/ruxbeat-cli ] || fail "no bash completion"

step "song file type"
cp "$demo" "$work/song.rx"
cp "$demo" "$work/no-extension"
for f in song.rx no-extension; do
  type=$(xdg-mime query filetype "$work/$f")
  [ "$type" = application/x-ruxbeat-song ] || fail "xdg-mime calls $f '$type'"
done
[ "$(xdg-mime query default application/x-ruxbeat-song)" = io.github.ruxbeat.Ruxbeat.desktop ] ||
  fail "songs do not open with Ruxbeat"

step "the window on the demo"
# shellcheck source=start-xvfb.sh
source scripts/start-xvfb.sh
start_xvfb 1280x840
unset WAYLAND_DISPLAY
QT_QPA_PLATFORM=xcb /usr/bin/ruxbeat 2>"$work/stderr" &
pid=$!
wid=$(wait_for_window 'Ruxbeat - \[New Song\]' 30) || { cat "$work/stderr" >&2; fail "no window"; }
# The program's own icon, in the sizes the window manager is given (Qt hands over up to 128).
icons=$(xprop -id "$wid" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | sort -u | tr '\n' ' ')
for size in 16 32 128; do
  [[ $icons == *"Icon ($size x $size)"* ]] || fail "the window has no $size px icon: $icons"
done
# File, Open demo song: found beside the installed program.
xdotool windowfocus --sync "$wid" key --clearmodifiers alt+f
sleep 0.5
xdotool key --clearmodifiers d
wait_for_window 'Ruxbeat - \[Ruxbeat Demo\]' 15 >/dev/null || fail "the demo did not open"
sleep 1
import -window "$wid" "$work/installed-window.png"
xdotool key --clearmodifiers ctrl+alt+q
wait_for_exit "$pid" 20 || fail "the window did not close"

step "build paths"
# No file of the package names the build or source folder.
if xargs -a "$aside/package/installed-files.txt" grep -lF -e "$PWD"; then
  fail "build paths in the installed files above"
fi

step "purge"
mv "$aside" "$build"
cp "$work/installed-window.png" "$out/"
$SUDO apt-get purge -y -qq ruxbeat >/dev/null
left=$(while read -r f; do if [ -e "$f" ]; then echo "$f"; fi; done <"$out/installed-files.txt")
[ -z "$left" ] || fail "left after purge: $left"
for d in /usr/share/ruxbeat /usr/share/doc/ruxbeat; do [ ! -e "$d" ] || fail "$d left"; done
[ "$(xdg-mime query filetype "$work/no-extension")" != application/x-ruxbeat-song ] ||
  fail "the song type is still known after purge"
rm -rf "$work"

echo "Package: $(stat -c %s "$deb") bytes ($(basename "$deb")); installed: $(awk '{ s += $1 } END { print s }' "$out/installed-sizes.txt") bytes in $(wc -l <"$out/installed-sizes.txt") files"
step "package checks passed"
