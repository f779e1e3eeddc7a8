# What a Windows build (MinGW-w64, see cmake/toolchains) does differently.

# Windows 7 API level at least (the Recycle Bin, waitable timers, wide file names); wide
# Win32 calls by default.
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 UNICODE _UNICODE NOMINMAX)

# Test programs that are not built for Windows, each with its reason (scripts/windows/test.sh
# lists the single test cases skipped under Wine):
set(RUXBEAT_UNBUILT_TESTS
  # libsmf, the independent MIDI reader these tests check our files with, is not in the
  # Windows dependency tree (it needs GLib).
  export_MidiExporter_test
)

# 64-bit file offsets for the C runtime's descriptors (lseek, fstat), as on Linux.
add_compile_definitions(_FILE_OFFSET_BITS=64)

# Under Wine every program start is dear: one ctest entry per test program (see
# rx_program_tests), no discovery at build time.
set(RUXBEAT_TEST_PER_PROGRAM ON)

# Test cases that do not run on Windows, with the reason (GoogleTest patterns):
set(RUXBEAT_SKIPPED_TESTS
)
