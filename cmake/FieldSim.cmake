# Project-wide compile settings and helpers.

option(FS_WERROR "Treat warnings as errors" OFF)
set(FS_SANITIZE "" CACHE STRING "Sanitizers for the whole build, e.g. address,undefined or thread")

add_compile_options(-Wall -Wextra)
if(FS_WERROR)
  add_compile_options(-Werror)
endif()
if(FS_SANITIZE)
  add_compile_options(-fsanitize=${FS_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${FS_SANITIZE})
endif()

# fs_add_library(<name> SHARED|MODULE|STATIC SOURCES ... [LINKS ...])
# Sources may also be given as globs relative to the calling folder.
function(fs_add_library name kind)
  cmake_parse_arguments(ARG "" "" "SOURCES;GLOBS;LINKS;INCLUDES" ${ARGN})
  set(srcs ${ARG_SOURCES})
  foreach(g IN LISTS ARG_GLOBS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${g})
    list(FILTER found EXCLUDE REGEX "/tests/")
    list(APPEND srcs ${found})
  endforeach()
  add_library(${name} ${kind} ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${ARG_INCLUDES})
  if(ARG_LINKS)
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  endif()
endfunction()

# fs_add_tests(<deliverable> GLOBS ... [LINKS ...] [LABELS ...] [TIMEOUT seconds])
# One GoogleTest executable per deliverable, named <deliverable>_tests and
# registered with CTest so that `ctest -R <deliverable>` runs one library.
# TIMEOUT bounds each test (for tests that run whole programs).
function(fs_add_tests deliverable)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;GLOBS;LINKS;LABELS" ${ARGN})
  set(srcs ${ARG_SOURCES})
  foreach(g IN LISTS ARG_GLOBS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${g})
    list(APPEND srcs ${found})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  set(exe ${deliverable}_tests)
  add_executable(${exe} ${srcs})
  target_link_libraries(${exe} PRIVATE ${deliverable} ${ARG_LINKS} testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${exe} PRIVATE FS_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/../shared/data")
  set(labels ${deliverable} ${ARG_LABELS})
  set(timeout)
  if(ARG_TIMEOUT)
    set(timeout TIMEOUT ${ARG_TIMEOUT})
  endif()
  gtest_discover_tests(${exe}
    TEST_PREFIX "${deliverable}."
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "FS_BINARY_DIR=${CMAKE_BINARY_DIR}" ${timeout})
  # The labels go on from a file of their own, read after the discovered
  # tests: a list of labels inside PROPERTIES is split into key-value pairs
  # and swallows the properties after it (the environment above was lost
  # for every deliverable with a label of its own).
  set(label_file ${CMAKE_CURRENT_BINARY_DIR}/${exe}_labels.cmake)
  file(WRITE ${label_file}
    "foreach(test IN LISTS ${exe}_TESTS)\n"
    "  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${labels}\")\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_file})
endfunction()
