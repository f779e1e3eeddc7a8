# Cross-compiling for 64-bit Windows on Debian with MinGW-w64 (posix threads, for std::thread),
# against the dependency tree that scripts/windows/build-deps.sh puts in /opt/rx-win64.
# Windows programs built here run under Wine: try_run, test discovery and ctest go through
# scripts/windows/wine-run.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(RX_TOOLCHAIN_PREFIX x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${RX_TOOLCHAIN_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RX_TOOLCHAIN_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${RX_TOOLCHAIN_PREFIX}-windres)
set(CMAKE_AR /usr/bin/${RX_TOOLCHAIN_PREFIX}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB /usr/bin/${RX_TOOLCHAIN_PREFIX}-ranlib CACHE FILEPATH "")

set(RX_WIN64_PREFIX /opt/rx-win64 CACHE PATH "Windows dependency prefix")
set(CMAKE_FIND_ROOT_PATH /usr/${RX_TOOLCHAIN_PREFIX} ${RX_WIN64_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Qt's build tools (moc, rcc, uic) are the host's, of the same version.
set(QT_HOST_PATH /usr CACHE PATH "")

# pkg-config must never report the host's (Linux) libraries.
set(ENV{PKG_CONFIG_LIBDIR} "${RX_WIN64_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

get_filename_component(RX_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${RX_SOURCE_ROOT}/scripts/windows/wine-run)
