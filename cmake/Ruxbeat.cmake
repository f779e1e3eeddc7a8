# Shared build helpers: warnings, and one library or test suite per source folder.

add_compile_options(-Wall -Wextra -Wpedantic)
# Warnings stop our own builds (every preset, and so CI), where the compiler is known; a plain
# build with another compiler or version only reports the warnings it finds new.
if(RUXBEAT_WERROR)
  add_compile_options(-Werror)
endif()

# Platform services are written once per platform, in files named Name_posix.cpp and
# Name_windows.cpp behind one header Name.h; a build takes the files of its own platform.
if(WIN32)
  set(RX_OTHER_PLATFORM_SOURCES "_posix(_test)?\\.cpp$")
else()
  set(RX_OTHER_PLATFORM_SOURCES "_windows(_test)?\\.cpp$")
endif()

# The headers nearly every test file includes, precompiled once per suite of tests.
set(RX_TEST_HEADERS
  <gtest/gtest.h> <algorithm> <chrono> <cmath> <filesystem> <fstream> <functional> <memory>
  <string> <thread> <vector>)

# rx_library(NAME [QT] DEPS ...): a static library from every .cpp in the calling folder.
# Headers are included as "engine/AudioEngine.h", relative to src/.
function(rx_library name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "${RX_OTHER_PLATFORM_SOURCES}")
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
endfunction()

# rx_discover_tests(TARGET [LABELS ...] [CONCURRENCY PATTERN...]): every GoogleTest test case of
# TARGET becomes its own ctest entry with LABELS, on the null audio output and the offscreen
# platform. The cases matching a CONCURRENCY pattern (GoogleTest filter syntax: Suite.Case, with
# * wildcards) are those that depend on timing or threads: they carry the label `concurrency` as
# well, which CI runs several times over to catch a flaky one before it lands.
function(rx_discover_tests target)
  cmake_parse_arguments(A "" "" "LABELS;CONCURRENCY" ${ARGN})
  if(RUXBEAT_TEST_PER_PROGRAM)
    rx_program_tests(${target} LABELS ${A_LABELS} CONCURRENCY ${A_CONCURRENCY})
    return()
  endif()
  # The properties are set by a script of our own that ctest runs after the discovered tests'
  # scripts: gtest_discover_tests's PROPERTIES flattens list values, so a second label or a
  # second environment variable would be lost.
  set(properties "${CMAKE_CURRENT_BINARY_DIR}/${target}_properties.cmake")
  set(script "")
  set(others "")
  if(A_CONCURRENCY)
    list(JOIN A_CONCURRENCY ":" filter)
    gtest_discover_tests(${target}
      TEST_FILTER "${filter}"
      TEST_LIST ${target}_CONCURRENCY_TESTS
      DISCOVERY_TIMEOUT 60)
    string(APPEND script "rx_set_test_properties(${target}_CONCURRENCY_TESTS \"${A_LABELS};concurrency\")\n")
    set(others TEST_FILTER "-${filter}")
  endif()
  gtest_discover_tests(${target} ${others} TEST_LIST ${target}_TESTS DISCOVERY_TIMEOUT 60)
  string(APPEND script "rx_set_test_properties(${target}_TESTS \"${A_LABELS}\")\n")
  file(WRITE "${properties}" "
# The test lists are set by the discovered tests' scripts, which ctest has run before this one.
macro(rx_set_test_properties list labels)
  if(\${list})
    set_tests_properties(\${\${list}} PROPERTIES
      LABELS \"\${labels}\"
      ENVIRONMENT \"QT_QPA_PLATFORM=offscreen;RUXBEAT_AUDIO_DEVICE=null\"
      TIMEOUT 300)
  endif()
endmacro()
${script}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${properties}")
endfunction()

# Where every test program start is dear (under Wine, a few tenths of a second to seconds), a
# test program is one ctest entry, or two when it has concurrency cases: its ordinary cases, and
# its concurrency cases (label `concurrency`). Cases matching a pattern of RUXBEAT_SKIPPED_TESTS
# do not run; that list says why. Test discovery, which would start every program at build
# time, is not needed either.
function(rx_program_tests target)
  cmake_parse_arguments(A "" "" "LABELS;CONCURRENCY" ${ARGN})
  set(environment "QT_QPA_PLATFORM=offscreen;RUXBEAT_AUDIO_DEVICE=null")
  set(skipped ${RUXBEAT_SKIPPED_TESTS})
  if(A_CONCURRENCY)
    list(JOIN A_CONCURRENCY ":" positive)
    list(JOIN skipped ":" negative)
    add_test(NAME ${target}.concurrency
      COMMAND ${target} "--gtest_filter=${positive}-${negative}")
    set_tests_properties(${target}.concurrency PROPERTIES
      LABELS "${A_LABELS};concurrency" ENVIRONMENT "${environment}" TIMEOUT 300)
  endif()
  list(APPEND skipped ${A_CONCURRENCY})
  list(JOIN skipped ":" negative)
  add_test(NAME ${target} COMMAND ${target} "--gtest_filter=*-${negative}")
  set_tests_properties(${target} PROPERTIES
    LABELS "${A_LABELS}" ENVIRONMENT "${environment}" TIMEOUT 300)
endfunction()

# rx_test_suite(PREFIX DEPS ... [LABELS ...] [CONCURRENCY PATTERN...]): one GoogleTest executable
# per *_test.cpp in the calling folder (PREFIX_<file>), so one unfinished test file never blocks
# the others; every test case becomes its own ctest entry (see rx_discover_tests). *Fixture*.cpp
# files are linked into each.
function(rx_test_suite prefix)
  cmake_parse_arguments(A "" "" "DEPS;LABELS;CONCURRENCY" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  list(FILTER srcs EXCLUDE REGEX "${RX_OTHER_PLATFORM_SOURCES}")
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Fixture*.cpp)
  list(FILTER helpers EXCLUDE REGEX "${RX_OTHER_PLATFORM_SOURCES}")
  set(definitions
    RUXBEAT_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    RUXBEAT_DEMO_KIT_DIR="${PROJECT_BINARY_DIR}/assets/demo-kit"
    RUXBEAT_FIXTURE_DIR="${PROJECT_BINARY_DIR}/assets/fixtures")
  # GoogleTest's and the standard library's headers are parsed once per suite, not once per test
  # file: a precompiled header built by a target of its own with the tests' very flags.
  set(pch ${prefix}_pch)
  file(CONFIGURE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/${pch}.cpp" CONTENT "")
  add_library(${pch} OBJECT "${CMAKE_CURRENT_BINARY_DIR}/${pch}.cpp")
  target_include_directories(${pch} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${pch} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock)
  target_compile_definitions(${pch} PRIVATE ${definitions})
  target_precompile_headers(${pch} PRIVATE ${RX_TEST_HEADERS})
  # The suite's fixtures are compiled once and shared by its tests.
  set(fixtures ${prefix}_fixtures)
  if(helpers)
    add_library(${fixtures} STATIC ${helpers})
    target_include_directories(${fixtures} PUBLIC ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${fixtures} PUBLIC ${A_DEPS} GTest::gtest GTest::gmock)
    target_compile_definitions(${fixtures} PRIVATE ${definitions})
  else()
    add_library(${fixtures} INTERFACE)
  endif()
  foreach(src ${srcs})
    get_filename_component(base ${src} NAME_WE)
    set(name ${prefix}_${base})
    if(name IN_LIST RUXBEAT_UNBUILT_TESTS)
      continue()
    endif()
    add_executable(${name} ${src})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${fixtures} ${A_DEPS} GTest::gtest_main GTest::gmock)
    target_compile_definitions(${name} PRIVATE ${definitions})
    target_precompile_headers(${name} REUSE_FROM ${pch})
    if(TARGET demo-kit)
      add_dependencies(${name} demo-kit)
    endif()
    rx_discover_tests(${name} LABELS ${A_LABELS} CONCURRENCY ${A_CONCURRENCY})
  endforeach()
endfunction()
