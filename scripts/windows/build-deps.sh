#!/usr/bin/env bash
# Puts the Windows x86-64 dependency tree of Ruxbeat into /opt/rx-win64 (RX_WIN64_PREFIX): Qt 6
# (Core, Gui, Widgets, Test; the windows and offscreen platforms), libsndfile with FLAC, Vorbis
# and Opus, libsoxr, PortAudio (WMME and WASAPI) and GoogleTest, all cross-built with MinGW-w64
# from Debian's own source packages.
#
# Fast path: the prebuilt tree (a tarball beside the repository, in ../shared/windows or
# RX_WIN64_TARBALL) is unpacked when its SHA-256 matches scripts/windows/rx-win64.tar.xz.sha256.
# Otherwise the tree is built from source by the recipe below: SLOW, about an hour for Qt on two
# cores. Either way the tree then gains what it lacks and is cheap to add: soxr's pkg-config
# file, and MP3 in libsndfile (mpg123 and lame from Debian's sources, then libsndfile again: a
# few minutes, once; a stamp in the tree skips it afterwards). Nothing is downloaded but Debian
# packages.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
PREFIX=${RX_WIN64_PREFIX:-/opt/rx-win64}
# CI finds shared/ beside its clone; a developer's worktree sits one folder deeper.
TARBALL=${RX_WIN64_TARBALL:-}
if [ -z "$TARBALL" ]; then
  for dir in "$repo/../shared/windows" "$repo/../../shared/windows"; do
    if [ -f "$dir/rx-win64.tar.xz" ]; then TARBALL=$dir/rx-win64.tar.xz && break; fi
  done
fi
FROM_SOURCE=0
for arg in "$@"; do
  case $arg in
    --from-source) FROM_SOURCE=1 ;;
    *) echo "usage: $0 [--from-source]" >&2; exit 2 ;;
  esac
done

bash "$here/install-deps.sh"

HOST=x86_64-w64-mingw32
SRC=${RX_WIN64_SOURCES:-/tmp/rx-win64-src}
TOOLCHAIN=$repo/cmake/toolchains/mingw-w64-x86_64.cmake
JOBS=$(nproc)
export WINEPREFIX=${RUXBEAT_WINEPREFIX:-/tmp/ruxbeat-wine-$(id -u)}  # libtool calls winepath

stamp=$PREFIX/share/rx-win64/tree.sha256

unpack_prebuilt() {
  local want have
  want=$(cut -d' ' -f1 "$here/rx-win64.tar.xz.sha256")
  # A tree already unpacked serves a clone anywhere, with or without the tarball beside it.
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ] && [ -d "$PREFIX/lib/cmake/Qt6" ]; then
    return 0
  fi
  [ -n "$TARBALL" ] && [ -f "$TARBALL" ] || return 1
  have=$(sha256sum "$TARBALL" | cut -d' ' -f1)
  if [ "$have" != "$want" ]; then
    echo "build-deps: $TARBALL does not match its checksum; building from source" >&2
    return 1
  fi
  echo "build-deps: unpacking the prebuilt tree into $PREFIX"
  rm -rf "$PREFIX"
  mkdir -p "$(dirname "$PREFIX")"
  tar -C "$(dirname "$PREFIX")" -xJf "$TARBALL"
  mkdir -p "$(dirname "$stamp")"
  echo "$want" >"$stamp"
}

# Debian source packages need a deb-src entry for bookworm main, signed like the binary one
# (apt refuses two entries for one archive with different Signed-By values).
enable_sources() {
  if ! grep -rqs '^deb-src .*bookworm main' /etc/apt/sources.list /etc/apt/sources.list.d/ &&
    ! grep -rqs 'Types:.*deb-src' /etc/apt/sources.list.d/; then
    cat >/etc/apt/sources.list.d/rx-win64-src.sources <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  fi
  apt-get update -qq
}

# In $SRC: unpacks $1's upstream tarball into $1.tmp, with its debian/ folder on top.
unpack_tarballs() {
  local pkg=$1 orig="" debian file
  for file in "${pkg}"_*.orig.tar.*; do
    case $file in *.asc) ;; *) orig=$file && break ;; esac
  done
  debian=$(ls "${pkg}"_*.debian.tar.* | head -1)
  rm -rf "$pkg.tmp" && mkdir "$pkg.tmp"
  tar -xf "$orig" -C "$pkg.tmp" --strip-components=1
  tar -xf "$debian" -C "$pkg.tmp"
}

# Unpacks Debian source package $1 into $SRC/$1 (once) and prints that folder.
source_of() {
  local pkg=$1
  mkdir -p "$SRC"
  if [ ! -d "$SRC/$pkg" ]; then
    # apt checks each file it fetches against the signed index. Some mirrors lack the upstream
    # signature (.orig.tar.*.asc) a .dsc lists, which fails apt-get and dpkg-source alike: then
    # the checked orig and debian tarballs are unpacked as dpkg-source would.
    (cd "$SRC" && rm -rf "$pkg.tmp" &&
      { apt-get source -qq --download-only "$pkg" >/dev/null 2>"$pkg.apt-errors" ||
        ! grep -v '\.asc ' "$pkg.apt-errors" | grep -q '^E:.*Failed to fetch http'; } &&
      { dpkg-source -x --skip-patches ./"${pkg}"_*.dsc "$pkg.tmp" >/dev/null 2>&1 ||
        dpkg-source -x ./"${pkg}"_*.dsc "$pkg.tmp" >/dev/null 2>&1 || unpack_tarballs "$pkg"; })
    mv "$SRC/$pkg.tmp" "$SRC/$pkg"
  fi
  echo "$SRC/$pkg"
}

cmake_build() {  # source-dir build-name cmake-args...
  local dir=$1 name=$2
  shift 2
  cmake -S "$dir" -B "$SRC/build-$name" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" "$@"
  cmake --build "$SRC/build-$name" -j "$JOBS"
  cmake --install "$SRC/build-$name"
}

autotools_build() {  # source-dir configure-args...
  local dir=$1
  shift
  (cd "$dir" && [ -x configure ] || autoreconf -fi)
  (cd "$dir" && ./configure --host=$HOST --prefix="$PREFIX" "$@" && make -j "$JOBS" && make install)
}

build_audio_libraries() {
  local static=(-DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF -DINSTALL_DOCS=OFF)
  cmake_build "$(source_of libogg)" ogg "${static[@]}"
  cmake_build "$(source_of libvorbis)" vorbis "${static[@]}"
  cmake_build "$(source_of flac)" flac "${static[@]}" -DWITH_STACK_PROTECTOR=OFF \
    -DWITH_FORTIFY_SOURCE=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_CXXLIBS=OFF
  # Fortify needs libssp under MinGW.
  CPPFLAGS=-D_FORTIFY_SOURCE=0 autotools_build "$(source_of opus)" --disable-shared \
    --enable-static --disable-stack-protector --disable-doc --disable-extra-programs
  build_sndfile OFF
  cmake_build "$(source_of libsoxr)" soxr -DBUILD_SHARED_LIBS=ON -DWITH_OPENMP=OFF \
    -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DWITH_LSR_BINDINGS=OFF
  local pa
  pa=$(source_of portaudio19)
  patch -d "$pa" -p1 -N <"$here/patches/portaudio-wasapi-modern-mingw.patch" || true
  rm -rf "$pa/src/hostapi/wasapi/mingw-include"  # would shadow MinGW-w64's own headers
  # GXX=yes keeps libtool from overwriting the DLL with its import library.
  GXX=yes autotools_build "$pa" --with-winapi=wmme,wasapi --enable-shared --disable-static
  cmake_build "$(source_of googletest)" gtest -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=OFF
}

# libsndfile needs all four Xiph libraries or none; $1 says whether MP3 is on.
build_sndfile() {
  local mpeg=$1
  shift
  cmake_build "$(source_of libsndfile)" sndfile -DBUILD_SHARED_LIBS=ON -DBUILD_TESTING=OFF \
    -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG="$mpeg" \
    -DCMAKE_C_FLAGS="-DFLAC__NO_DLL" "$@"
}

# The Windows libraries CMake links every MinGW program with by default.
win32_libraries() {
  echo "-lkernel32 -luser32 -lgdi32 -lwinspool -lshell32 -lole32 -loleaut32 -luuid -lcomdlg32 -ladvapi32"
}

build_qt() {
  echo "build-deps: building Qt 6 for Windows from source: about an hour on two cores"
  local qt
  qt=$(source_of qt6-base)
  patch -d "$qt" -p1 -N <"$here/patches/qtbase-windows-plugin-no-direct2d.patch" || true
  # The +dfsg source has no wintab headers (tablet events) and direct2d needs what it removed.
  cmake_build "$qt" qt -DQT_HOST_PATH=/usr -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF \
    -DQT_BUILD_TESTS=OFF -DFEATURE_testlib=ON -DFEATURE_opengl=OFF -DFEATURE_sql=OFF \
    -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_icu=OFF -DFEATURE_tabletevent=OFF -DFEATURE_direct2d=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_freetype=OFF \
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_freetype=ON
}

copy_runtime() {  # the MinGW runtime DLLs the programs need beside them
  local gcc
  gcc=$(dirname "$($HOST-g++-posix -print-libgcc-file-name)")
  cp "$gcc/libstdc++-6.dll" "$gcc/libgcc_s_seh-1.dll" /usr/$HOST/lib/libwinpthread-1.dll "$PREFIX/bin/"
  $HOST-strip --strip-unneeded "$PREFIX"/bin/*.dll
}

build_from_source() {
  bash "$here/install-deps.sh" dpkg-dev autoconf automake libtool patch
  enable_sources
  mkdir -p "$PREFIX"
  build_audio_libraries
  build_qt
  copy_runtime
}

# MP3 in libsndfile: mpg123 (decoding) and lame (encoding), static, then libsndfile again.
mp3_stamp=$PREFIX/share/rx-win64/mp3
add_mp3() {
  [ -f "$mp3_stamp" ] && return 0
  echo "build-deps: adding MP3 to libsndfile (mpg123, lame, libsndfile from Debian's sources)"
  local t0=$SECONDS
  bash "$here/install-deps.sh" dpkg-dev autoconf automake libtool patch
  enable_sources
  autotools_build "$(source_of mpg123)" --disable-shared --enable-static --with-cpu=x86-64 \
    --disable-network --disable-modules
  CPPFLAGS=-D_FORTIFY_SOURCE=0 autotools_build "$(source_of lame)" --disable-shared \
    --enable-static --disable-frontend --disable-decoder
  # The static libmpg123 uses the shell's path functions; libsndfile's CMake does not know.
  build_sndfile ON -DCMAKE_C_STANDARD_LIBRARIES="-lshlwapi $(win32_libraries)"
  $HOST-strip --strip-unneeded "$PREFIX/bin/libsndfile.dll"
  mkdir -p "$(dirname "$mp3_stamp")"
  echo "mpg123 lame libsndfile" >"$mp3_stamp"
  echo "build-deps: MP3 added in $((SECONDS - t0)) s"
}

# soxr's CMake writes no pkg-config file for a Windows build; CMakeLists finds soxr that way.
add_soxr_pc() {
  [ -f "$PREFIX/lib/pkgconfig/soxr.pc" ] && return 0
  cat >"$PREFIX/lib/pkgconfig/soxr.pc" <<PC
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: soxr
Description: High quality, one-dimensional sample-rate conversion library
Version: 0.1.3
Libs: -L\${libdir} -lsoxr
Cflags: -I\${includedir}
PC
}

if [ "$FROM_SOURCE" = 1 ] || ! unpack_prebuilt; then
  build_from_source
fi
add_soxr_pc
add_mp3
echo "build-deps: Windows dependency tree ready in $PREFIX"
