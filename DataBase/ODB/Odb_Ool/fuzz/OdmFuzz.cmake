# libFuzzer target of the generic result reader (the BLOB a job record keeps),
# built with clang in a project of their own when clang can link with
# -fsanitize=fuzzer; it runs for a few seconds as a test of label `fuzz`.
# The clang probe is the codec fuzz targets' (Common/Cio/fuzz/CioFuzz.cmake):
# where they are not built, neither is this one.
if(NOT TARGET cio_fuzzers)
  message(STATUS "generic result fuzz target: no fuzzing clang, not built")
  return()
endif()

include(ExternalProject)
set(fuzz_bin ${CMAKE_CURRENT_BINARY_DIR}/odm_fuzz)
ExternalProject_Add(odm_fuzzers
  SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/ODB/Odb_Ool/fuzz
  BINARY_DIR ${fuzz_bin}
  CMAKE_ARGS -DCMAKE_CXX_COMPILER=${FS_CLANGXX} -DFS_SOURCE_ROOT=${CMAKE_SOURCE_DIR} -DCMAKE_BUILD_TYPE=RelWithDebInfo
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON)

add_test(NAME odm_fuzz_GenericResult
         COMMAND ${fuzz_bin}/odm_fuzz_GenericResult -max_total_time=3 -rss_limit_mb=2048 -print_final_stats=1)
set_tests_properties(odm_fuzz_GenericResult PROPERTIES LABELS fuzz TIMEOUT 120)
