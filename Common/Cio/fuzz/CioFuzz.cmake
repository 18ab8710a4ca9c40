# libFuzzer targets of the codec decoders (RTCM 3, RTCM 2, CMR, text lines,
# remote-command packets, the outside-world interface's text sentences and
# QX2 requests with their checks),
# built with clang in a project of their own when clang can link with
# -fsanitize=fuzzer; each runs for a few seconds as a test of label `fuzz`.
find_program(FS_CLANGXX NAMES clang++ clang++-14)
if(NOT FS_CLANGXX)
  message(STATUS "codec fuzz targets: no clang++, not built")
  return()
endif()

set(probe_dir ${CMAKE_CURRENT_BINARY_DIR}/cio_fuzz_probe)
file(MAKE_DIRECTORY ${probe_dir})
file(WRITE ${probe_dir}/probe.cpp
  "#include <cstddef>\n#include <cstdint>\nextern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n")
execute_process(COMMAND ${FS_CLANGXX} -fsanitize=fuzzer ${probe_dir}/probe.cpp -o ${probe_dir}/probe
                RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
if(NOT probe_result EQUAL 0)
  message(STATUS "codec fuzz targets: ${FS_CLANGXX} cannot link -fsanitize=fuzzer, not built")
  return()
endif()

include(ExternalProject)
set(fuzz_bin ${CMAKE_CURRENT_BINARY_DIR}/cio_fuzz)
ExternalProject_Add(cio_fuzzers
  SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/Cio/fuzz
  BINARY_DIR ${fuzz_bin}
  CMAKE_ARGS -DCMAKE_CXX_COMPILER=${FS_CLANGXX} -DFS_SOURCE_ROOT=${CMAKE_SOURCE_DIR} -DCMAKE_BUILD_TYPE=RelWithDebInfo
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON)

foreach(name Rtcm3 Rtcm2 Cmr Line Raw OwiNmea OwiRequests)
  add_test(NAME cio_fuzz_${name}
           COMMAND ${fuzz_bin}/cio_fuzz_${name} -max_total_time=3 -rss_limit_mb=2048 -print_final_stats=1)
  set_tests_properties(cio_fuzz_${name} PROPERTIES LABELS fuzz TIMEOUT 120)
endforeach()
