# Registers one CTest test per GoogleTest suite of a test executable, run
# after each build of the executable (see fs_register_test_suites in
# FieldSim.cmake). A test process per suite instead of per test keeps the
# start-up of the sanitised libraries from dominating the run; the failing
# tests are still named in the suite's output ("[  FAILED  ] Suite.Test"),
# and scripts/test lists them at the end.
#
# Expects: TEST_EXECUTABLE, TEST_WORKING_DIR, TEST_PREFIX, CTEST_FILE, TEST_LABELS
# (comma-separated), TEST_ENVIRONMENT,
# TEST_TIMEOUT (seconds per test, 0 for CTest's default), TEST_SKIP_CODE.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" TEST_LABELS "${TEST_LABELS}")

execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${TEST_WORKING_DIR}"
  TIMEOUT 60
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot list the tests of ${TEST_EXECUTABLE} (${result}):\n${listing}\n${errors}")
endif()

# The listing: a suite line "Suite." (a comment may follow after "  #"),
# then one indented line per test.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
set(suite)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(count_${suite} 0)
  elseif(suite AND line MATCHES "^  ([^ ]+)")
    math(EXPR count_${suite} "${count_${suite}} + 1")
  endif()
endforeach()

set(script "")
foreach(suite IN LISTS suites)
  set(name "${TEST_PREFIX}${suite}")
  string(APPEND script "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n")
  set(properties "LABELS [==[${TEST_LABELS}]==] SKIP_RETURN_CODE ${TEST_SKIP_CODE} WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]")
  if(TEST_ENVIRONMENT)
    string(APPEND properties " ENVIRONMENT [==[${TEST_ENVIRONMENT}]==]")
  endif()
  if(TEST_TIMEOUT GREATER 0)
    # The bound of one test holds for each test of the suite.
    math(EXPR timeout "${TEST_TIMEOUT} * ${count_${suite}}")
    string(APPEND properties " TIMEOUT ${timeout}")
  endif()
  string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES ${properties})\n")
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
