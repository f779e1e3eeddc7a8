#!/usr/bin/env bash
# Builds the Debian package and the source tarball from a Release build of their own, with
# Debian's hardening and reproducibility flags, building only what is installed (no tests, no
# benchmarks):
#   build/package/ruxbeat_VERSION_ARCH.deb     install with: sudo apt-get install ./ruxbeat_*.deb
#   build/package/ruxbeat-VERSION.tar.gz       builds on its own: cmake -S . -B build && ...
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
build=build/package
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DRUXBEAT_BUILD_BENCH=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target installables
cd "$build"
cpack -G DEB
cpack --config CPackSourceConfig.cmake
rm -rf _CPack_Packages
ls -l ruxbeat_*.deb ruxbeat-*.tar.gz
