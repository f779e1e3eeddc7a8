# The Debian package (`cpack -G DEB`) and the source tarball (`cpack --config
# CPackSourceConfig.cmake`). scripts/package.sh builds both from a Release build.
set(CPACK_PACKAGE_NAME ruxbeat)
set(CPACK_PACKAGE_VENDOR "The Ruxbeat developers")
set(CPACK_PACKAGE_CONTACT "Ruxbeat developers <ruxbeat@users.noreply.github.com>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://github.com/ruxbeat/ruxbeat")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "drum machine with a step grid and a song sequencer")
# Debian shows the long description as it stands: lines of at most 79 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "Ruxbeat builds drum patterns on a step grid, one row per instrument and one
column per step: single hits with their own velocity, or tuplets of two to nine
hits spread over one to eight steps. Patterns, each with its own tempo and
metre, are arranged into a song sequence and played in real time, once or
looped.

Instruments are made of up to ten WAV, MP3 or OGG samples. Songs are saved in
their own file format with numbered backup copies, every edit can be undone,
and songs export to WAV (whole or one file per instrument) and to MIDI. The
command-line tool ruxbeat-cli plays, describes and renders songs. A demo song
on a synthesized drum kit is included.")

set(CPACK_GENERATOR DEB)  # installs under /usr, CPack's default for it
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link, found by dpkg-shlibdeps rather than listed by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The control files with the permissions Debian expects (md5sums 0644, and so on).
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The menu, MIME and icon caches are refreshed by the triggers of the packages that own them:
# no maintainer scripts.

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ruxbeat-${PROJECT_VERSION})
# Everything of the source tree but build folders, the version control's own files and the
# files editors and tools leave behind (as in .gitignore).
set(CPACK_SOURCE_IGNORE_FILES
    "/\\\\.git$" "/\\\\.git/" "/\\\\.ci/" "/build/" "/build-[^/]*/" "\\\\.user$"
    "/compile_commands\\\\.json$" "/\\\\.cache/" "~$" "\\\\.swp$")

include(CPack)
