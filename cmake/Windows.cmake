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
  # Their fixtures are POSIX-only: FIFOs, devices (/dev/full, /dev/zero), symlinks, file
  # modes, resource limits, fork/exec/kill and signals, and a freedesktop.org trash under a
  # private HOME. The code they test builds for Windows; its Windows behaviour is covered by
  # the tests below that do run, and the rest is left to tests written for Windows. (Where a
  # suite's POSIX-only cases sit in a *_posix_test.cpp of their own, the rest runs here too.)
  settings_SettingsStore_test
  engine_RealDevice_test
  engine_WavWriter_test
  model_SongFileLoad_test
  model_SongFileSave_test
  model_SongFilePaths_test
  model_SongFileFormat_test
  export_OutputFile_test
  export_WavExporterFiles_test
)

# 64-bit file offsets for the C runtime's descriptors (lseek, fstat), as on Linux.
add_compile_definitions(_FILE_OFFSET_BITS=64)

# Under Wine every program start is dear: one ctest entry per test program (see
# rx_program_tests), no discovery at build time.
set(RUXBEAT_TEST_PER_PROGRAM ON)

# Test cases that do not run on Windows, with the reason (GoogleTest patterns):
set(RUXBEAT_SKIPPED_TESTS
  # Text: Qt's offscreen platform, which the tests use, finds no font folder under Wine and
  # draws every glyph as a box, so measured and drawn text differs from the expectations.
  Fonts.FacesResolveToTheirMetricCompatibleFontsAtTheirPixelSizes
  Ratios/DrumhitImageTest.TupletHeadShowsItsLengthAboveItsHitCountAndAMarkRightOfCentre/*
  Ratios/HeadingImagesTest.BeatScaleNumbersTheFirstStepOfEachBeatAndShadesTheOthers/*
  Ratios/HeadingImagesTest.InstrumentNameIsShortenedFromTheWidthMinusEightAndShownWholeBelow/*
  Ratios/HeadingImagesTest.TrackWithoutInstrumentSaysEmptyWhateverNameItLastHad/*
  # Names with control characters, which Windows does not allow in file names.
  TerminalText.HostileNamesReachNoTerminal
  # Passed when run alone, but once hung until its 600 s timeout in a full run under Wine on a
  # loaded machine; not yet understood.
  VoiceMixerTest.ControlAndAudioThreadsShareOnlyTheQueueAndEndFlags
)
