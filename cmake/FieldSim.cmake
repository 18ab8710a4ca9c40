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
  # A sanitiser's report needs file and line, not the variables: line tables
  # only (-g1) cut about a third of the compile time of a sanitised build.
  add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)
  # The test run stops at the first undefined-behaviour report anyway
  # (halt_on_error): code that cannot go on after a report is smaller and
  # compiles faster, with the same checks.
  if(FS_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()

# GCC takes a type in an anonymous namespace of a source in a unity batch for
# one in a header (-Wsubobject-linkage, see the unity builds below); clang,
# the project's compiler, has no such warning.
set(FS_UNITY_OPTIONS $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)

# lld links the large test executables in about half the time of ld.bfd.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld FS_HAVE_LLD)
if(FS_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
  # The functions a record walk runs for each record are marked hot: the
  # linker keeps them together, apart from the rest of the code, so that
  # they share the processor's instruction cache evenly.
  add_link_options(-Wl,-z,keep-text-section-prefix)
endif()

# The release tree (the program ./scripts/start builds, and bench/run's) is
# optimised across sources at the link (ThinLTO): a record read goes through
# the object layer, the job store and the record engine, each call a few
# instructions in a source of its own, and inlined across them a walk runs
# fewer instructions over less code. The tests' tree keeps the sources apart
# (the tests count calls between them).
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  include(CheckIPOSupported)
  check_ipo_supported(RESULT FS_HAVE_IPO OUTPUT FS_IPO_REFUSAL LANGUAGES C CXX)
  if(FS_HAVE_IPO)
    set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
  else()
    message(STATUS "Release tree without link-time optimisation: ${FS_IPO_REFUSAL}")
  endif()
endif()

# fs_add_library(<name> SHARED|MODULE|STATIC SOURCES ... [LINKS ...])
# Sources may also be given as globs relative to the calling folder. They
# compile in unity batches (fs_unity_sources below).
function(fs_add_library name kind)
  cmake_parse_arguments(ARG "" "" "SOURCES;GLOBS;LINKS;INCLUDES" ${ARGN})
  set(srcs ${ARG_SOURCES})
  foreach(g IN LISTS ARG_GLOBS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${g})
    list(FILTER found EXCLUDE REGEX "/tests/")
    list(APPEND srcs ${found})
  endforeach()
  fs_unity_sources(compiled ${name} ${srcs})
  add_library(${name} ${kind} ${compiled})
  target_compile_options(${name} PRIVATE ${FS_UNITY_OPTIONS})
  # A library's calls of its own functions bind inside it: no hop through
  # its procedure linkage table on every call between two of its sources
  # (a record walk makes dozens an element), and its code lies closer
  # together. Nothing replaces a library's function from outside: a test
  # that counts a library's calls asks the library (ST4_CountReadsOf).
  if(kind STREQUAL "SHARED" OR kind STREQUAL "MODULE")
    target_link_options(${name} PRIVATE -Wl,-Bsymbolic-functions)
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${ARG_INCLUDES})
  if(ARG_LINKS)
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  endif()
endfunction()

# fs_register_test_suites(<executable> <deliverable> [LABELS ...] [TIMEOUT seconds]
#                         [ALONE suites...])
# Registers the GoogleTest executable with CTest. A CTest test runs up to
# FS_SUITES_PER_PROCESS consecutive suites in one process and is named by
# them, "<deliverable>.<Suite>,<deliverable>.<Suite>...":
# `ctest -R <deliverable>` runs one library and `ctest -R <deliverable>.<Suite>`
# the test that runs the suite. Starting a process with the sanitised
# libraries costs about a second of CPU, mostly the loader writing their
# relocated data and AddressSanitizer registering their globals; several
# suites per process pay it once. The suites named in ALONE (kill sweeps
# of minutes) run in a process of their own, so no test grows far beyond
# its longest suite. The suites are listed after each build of the executable.
# TIMEOUT bounds each test of a suite (a CTest test's bound is that times the
# number of tests it runs, up to a ceiling: FieldSimTestSuites.cmake). A CTest test whose tests were all skipped
# (missing recordings) shows as skipped, not as passed; a suite skipped whole
# beside suites that ran is named in the output (Platform/testsupport/TestMain.cpp)
# and listed at the end of ./scripts/test.
set(FS_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/FieldSimTestSuites.cmake)
set(FS_TEST_SKIP_CODE 77) # kept in step with Platform/testsupport/TestMain.cpp
set(FS_SUITES_PER_PROCESS 8)
function(fs_register_test_suites exe deliverable)
  cmake_parse_arguments(ARG "" "TIMEOUT" "LABELS;ALONE" ${ARGN})
  set(timeout 0)
  if(ARG_TIMEOUT)
    set(timeout ${ARG_TIMEOUT})
  endif()
  set(labels ${deliverable} ${ARG_LABELS})
  string(REPLACE ";" "," labels "${labels}")
  string(REPLACE ";" "," alone "${ARG_ALONE}")
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${exe}_suites)
  add_custom_command(TARGET ${exe} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
      -DTEST_EXECUTABLE=$<TARGET_FILE:${exe}>
      -DTEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}
      -DTEST_PREFIX=${deliverable}.
      -DCTEST_FILE=${base}.cmake
      -DTEST_LABELS=${labels}
      -DTEST_ENVIRONMENT=FS_BINARY_DIR=${CMAKE_BINARY_DIR}
      -DTEST_TIMEOUT=${timeout}
      -DTEST_SKIP_CODE=${FS_TEST_SKIP_CODE}
      -DTEST_GROUP_SIZE=${FS_SUITES_PER_PROCESS}
      -DTEST_ALONE=${alone}
      -P ${FS_TEST_SUITES_SCRIPT}
    BYPRODUCTS ${base}.cmake
    VERBATIM)
  file(WRITE ${base}_include.cmake
    "if(EXISTS \"${base}.cmake\")\n"
    "  include(\"${base}.cmake\")\n"
    "else()\n"
    "  add_test(${exe}_NOT_BUILT ${exe}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()

# The test sources are most of the compile time of a sanitised build, and
# most of theirs is code generation for the expanded test macros, not
# parsing: they compile without optimisation (-O0, a third less compile time
# than -O1; the work a test drives runs in the libraries), the libraries they
# test keep the build type's optimisation. The checks of
# UndefinedBehaviorSanitizer more than double a test source's compile time
# and would only watch the test's own code: test sources keep the other
# sanitisers, the libraries under test keep every check.
function(fs_speed_up_test_build exe)
  target_compile_options(${exe} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O0>)
  if(FS_SANITIZE MATCHES "undefined")
    target_compile_options(${exe} PRIVATE -fno-sanitize=undefined)
  endif()
endfunction()

# Unity builds: a library's or a test executable's sources compile in
# batches, one translation unit each, so the headers are parsed, and their
# inline functions and templates generated, once per batch instead of once
# per source (for the test executables a third to over half less compile
# time). In a batch the sources share one scope: the helpers in their
# anonymous namespaces and their static functions and constants need names
# of their own within the target (one would also hide a header's helper of
# the same name from the sources after it, or overload it without a word),
# a macro a source defines is #undef'd at its end, and a file-level
# using-directive reaches the sources after it, so a name it could make
# ambiguous is qualified. Generated sources compile on their own (their rule must run
# first); headers among the sources stay the target's own (AUTOMOC looks for
# Q_OBJECT in the target's files, not in what a batch includes).
# -DCMAKE_UNITY_BUILD=OFF compiles every source on its own (which
# shows a source that does not include what it uses).
#
# The batches are written here, not by CMake's own unity build, whose batches
# name every source by its absolute path: ours name it relative to the batch,
# so a batch reads the same in every checkout of the same layout and the
# compiler cache serves one checkout's objects to the next. A batch file is
# rewritten only when its list changes, so a new configure recompiles nothing.
# fs_unity_sources(<out-var> <target> <sources>...) sets <out-var> to the
# files the target compiles.
set(FS_UNITY_BATCH_SIZE 8)
function(fs_unity_sources out target)
  if(DEFINED CMAKE_UNITY_BUILD AND NOT CMAKE_UNITY_BUILD)
    set(${out} ${ARGN} PARENT_SCOPE)
    return()
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity)
  set(sources)
  set(compiled)
  foreach(src IN LISTS ARGN)
    get_source_file_property(generated ${src} GENERATED)
    if(generated OR NOT src MATCHES "\\.cpp$")
      list(APPEND compiled ${src})
    else()
      list(APPEND sources ${src})
    endif()
  endforeach()
  list(LENGTH sources count)
  set(start 0)
  while(start LESS count)
    list(SUBLIST sources ${start} ${FS_UNITY_BATCH_SIZE} members)
    set(text "/* Sources compiled as one unit; written by the build. */\n")
    foreach(src IN LISTS members)
      file(RELATIVE_PATH rel ${dir} ${src})
      string(APPEND text "#include \"${rel}\"\n")
    endforeach()
    math(EXPR index "${start} / ${FS_UNITY_BATCH_SIZE}")
    file(CONFIGURE OUTPUT ${dir}/unity_${index}.cpp CONTENT "${text}" @ONLY)
    list(APPEND compiled ${dir}/unity_${index}.cpp)
    math(EXPR start "${start} + ${FS_UNITY_BATCH_SIZE}")
  endwhile()
  set(${out} ${compiled} PARENT_SCOPE)
endfunction()

# fs_add_tests(<deliverable> GLOBS ... [LINKS ...] [LABELS ...] [TIMEOUT seconds]
#              [ALONE suites...])
# One GoogleTest executable per deliverable, named <deliverable>_tests and
# registered with CTest by fs_register_test_suites. TIMEOUT bounds each test
# (for tests that run whole programs).
function(fs_add_tests deliverable)
  if(NOT FS_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;GLOBS;LINKS;LABELS;ALONE" ${ARGN})
  set(srcs ${ARG_SOURCES})
  foreach(g IN LISTS ARG_GLOBS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${g})
    list(APPEND srcs ${found})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  set(exe ${deliverable}_tests)
  fs_unity_sources(compiled ${exe} ${srcs})
  add_executable(${exe} ${compiled})
  target_link_libraries(${exe} PRIVATE ${deliverable} ${ARG_LINKS} testsupport testmain)
  fs_speed_up_test_build(${exe})
  target_compile_options(${exe} PRIVATE ${FS_UNITY_OPTIONS})
  set(options)
  if(ARG_TIMEOUT)
    list(APPEND options TIMEOUT ${ARG_TIMEOUT})
  endif()
  if(ARG_ALONE)
    list(APPEND options ALONE ${ARG_ALONE})
  endif()
  fs_register_test_suites(${exe} ${deliverable} LABELS ${ARG_LABELS} ${options})
endfunction()
