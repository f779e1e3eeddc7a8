# Sourced by the Windows scripts, from the repository's root: the cross toolchain, Wine and NSIS
# installed, the Windows dependency tree in place, a private Wine prefix, and `jobs` (the build's
# parallelism: RUXBEAT_WINDOWS_JOBS, or every core) and `start` (for the scripts' timings).
bash scripts/windows/install-deps.sh
bash scripts/windows/build-deps.sh

export RUXBEAT_WINEPREFIX=${RUXBEAT_WINEPREFIX:-$PWD/build/windows-wine}
export WINEPREFIX=$RUXBEAT_WINEPREFIX WINEDEBUG=-all
jobs=${RUXBEAT_WINDOWS_JOBS:-$(nproc)}
start=$SECONDS
