#!/usr/bin/env bash
# Installs the Debian packages the Windows build needs on top of scripts/install-deps.sh: the
# MinGW-w64 cross compilers (posix threads, for std::thread), Wine to run the Windows programs
# and their tests, NSIS for the installer, zip for the portable folder. A no-op when all are
# present.
# Usage: install-deps.sh [MORE_PACKAGES...]
set -euo pipefail
PACKAGES=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools
  wine64 wine nsis zip unzip xz-utils
  # more packages given as arguments (build-deps.sh's from-source recipe)
  "$@"
)
missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq -o DPkg::Lock::Timeout=600 --no-install-recommends "${missing[@]}"
