# Shared build helpers: warnings, and one library or test suite per source folder.

add_compile_options(-Wall -Wextra -Wpedantic)
# Warnings stop our own builds (every preset, and so CI), where the compiler is known; a plain
# build with another compiler or version only reports the warnings it finds new.
if(RUXBEAT_WERROR)
  add_compile_options(-Werror)
endif()

# rx_library(NAME [QT] DEPS ...): a static library from every .cpp in the calling folder.
# Headers are included as "engine/AudioEngine.h", relative to src/.
function(rx_library name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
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

# rx_test_suite(PREFIX DEPS ... [LABELS ...]): one GoogleTest executable per *_test.cpp in the
# calling folder (PREFIX_<file>), so one unfinished test file never blocks the others; every
# test case becomes its own ctest entry. *Fixture*.cpp files are linked into each.
function(rx_test_suite prefix)
  cmake_parse_arguments(A "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Fixture*.cpp)
  foreach(src ${srcs})
    get_filename_component(base ${src} NAME_WE)
    set(name ${prefix}_${base})
    add_executable(${name} ${src} ${helpers})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest_main GTest::gmock)
    target_compile_definitions(${name} PRIVATE
      RUXBEAT_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
      RUXBEAT_DEMO_KIT_DIR="${PROJECT_BINARY_DIR}/assets/demo-kit"
      RUXBEAT_FIXTURE_DIR="${PROJECT_BINARY_DIR}/assets/fixtures")
    if(TARGET demo-kit)
      add_dependencies(${name} demo-kit)
    endif()
    gtest_discover_tests(${name}
      DISCOVERY_TIMEOUT 60
      PROPERTIES
        LABELS "${A_LABELS}"
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;RUXBEAT_AUDIO_DEVICE=null"
        TIMEOUT 300)
  endforeach()
endfunction()
