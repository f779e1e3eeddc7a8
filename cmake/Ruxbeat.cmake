# Shared build helpers: warnings, and one library or test suite per source folder.

add_compile_options(-Wall -Wextra -Wpedantic -Werror)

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

# rx_test_suite(NAME DEPS ... [LABELS ...]): one GoogleTest executable from every *_test.cpp
# in the calling folder; each test case becomes its own ctest entry.
function(rx_test_suite name)
  cmake_parse_arguments(A "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT srcs)
    return()
  endif()
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Fixture*.cpp)
  add_executable(${name} ${srcs} ${helpers})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    RUXBEAT_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    RUXBEAT_DEMO_KIT_DIR="${PROJECT_BINARY_DIR}/assets/demo-kit")
  if(TARGET make-demo-kit)
    add_dependencies(${name} demo-kit)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      LABELS "${A_LABELS}"
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;RUXBEAT_AUDIO_DEVICE=null"
      TIMEOUT 300)
endfunction()
