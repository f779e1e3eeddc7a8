#!/usr/bin/env bash
# Installs every Debian package Ruxbeat needs to build, test and run headless.
# A no-op when all are present; runs `apt-get update` once when something is missing.
set -euo pipefail

PACKAGES=(
  # build
  cmake ninja-build g++ clang pkg-config clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  # tests only: an independent reader for the MIDI files we write
  libsmf-dev
  qt6-base-dev qt6-base-dev-tools
  libsndfile1-dev libsoxr-dev portaudio19-dev
  # live MIDI through JACK; the server (dummy driver) for its tests
  libjack-jackd2-dev jackd2
  fonts-liberation fonts-wine
  # sanitizer and fuzzer runtimes for clang
  libclang-rt-dev
  # headless display and sound for tests
  xvfb xauth pulseaudio pulseaudio-utils libasound2-plugins
  sox libsox-fmt-mp3 lame
  # the window under a virtual display: keys, window lists, screenshots, comparing songs
  xdotool x11-apps x11-utils imagemagick python3
  # the package and its checks: validators, shared libraries, the song type, manual pages
  dpkg-dev lintian desktop-file-utils appstream xdg-utils shared-mime-info libfile-mimeinfo-perl
  man-db
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
