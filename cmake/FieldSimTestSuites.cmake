# Registers the suites of a GoogleTest executable with CTest, run after each
# build of the executable (see fs_register_test_suites in FieldSim.cmake).
# Starting a test process costs about a second of CPU with the sanitised
# libraries loaded, so a CTest test runs up to TEST_GROUP_SIZE consecutive
# suites of the listing in one process. It is named by the suites it runs,
# "<prefix><Suite>,<prefix><Suite>,...", so `ctest -R <prefix><Suite>`
# finds it; the failing tests are still named in its output
# ("[  FAILED  ] Suite.Test"), and scripts/test lists them at the end.
#
# Expects: TEST_EXECUTABLE, TEST_WORKING_DIR, TEST_PREFIX, CTEST_FILE, TEST_LABELS
# (comma-separated), TEST_ENVIRONMENT,
# TEST_TIMEOUT (seconds per test, 0 for CTest's default), TEST_SKIP_CODE,
# TEST_GROUP_SIZE (suites per CTest test), TEST_ALONE (comma-separated suites
# that run in a process of their own, such as kill sweeps of minutes).
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" TEST_LABELS "${TEST_LABELS}")

# The most a CTest test with a per-test bound may run, in seconds: the bound
# of each test times the tests of the group would let a hung group (900 s a
# test, hundreds of tests) run for hours.
# Measured 2026-12-18: the longest group (surveybase's GblHPnt... suites)
# took 346 s of wall in a `ctest -j12` run of the surveybase, fieldsimhost and
# stakeapp tests pinned to 6 cores, the machine at a one-minute load of 29
# to 51 (median 39); the ceiling leaves five times that.
set(GROUP_TIMEOUT_CEILING 1800)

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

# The groups: consecutive suites of the listing, TEST_GROUP_SIZE at most;
# a suite of TEST_ALONE is a group of its own.
string(REPLACE "," ";" alone "${TEST_ALONE}")
foreach(suite IN LISTS alone)
  if(NOT suite IN_LIST suites)
    message(FATAL_ERROR "${TEST_EXECUTABLE} has no suite ${suite} to run alone")
  endif()
endforeach()
set(groups)
set(group)
foreach(suite IN LISTS suites)
  if(suite IN_LIST alone)
    list(APPEND groups "${suite}")
    continue()
  endif()
  list(LENGTH group size)
  if(size EQUAL TEST_GROUP_SIZE)
    string(REPLACE ";" "," group "${group}")
    list(APPEND groups "${group}")
    set(group)
  endif()
  list(APPEND group ${suite})
endforeach()
if(group)
  string(REPLACE ";" "," group "${group}")
  list(APPEND groups "${group}")
endif()

set(script "")
foreach(group IN LISTS groups)
  string(REPLACE "," ";" members "${group}")
  set(names)
  set(filters)
  set(count 0)
  foreach(suite IN LISTS members)
    list(APPEND names "${TEST_PREFIX}${suite}")
    list(APPEND filters "${suite}.*")
    math(EXPR count "${count} + ${count_${suite}}")
  endforeach()
  string(REPLACE ";" "," name "${names}")
  string(REPLACE ";" ":" filter "${filters}")
  string(APPEND script "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n")
  set(properties "LABELS [==[${TEST_LABELS}]==] SKIP_RETURN_CODE ${TEST_SKIP_CODE} WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]")
  if(TEST_ENVIRONMENT)
    string(APPEND properties " ENVIRONMENT [==[${TEST_ENVIRONMENT}]==]")
  endif()
  if(TEST_TIMEOUT GREATER 0)
    # The bound of one test holds for each test the process runs, up to the
    # ceiling (or the bound of one test, if that is larger).
    math(EXPR timeout "${TEST_TIMEOUT} * ${count}")
    set(ceiling ${GROUP_TIMEOUT_CEILING})
    if(TEST_TIMEOUT GREATER ceiling)
      set(ceiling ${TEST_TIMEOUT})
    endif()
    if(timeout GREATER ceiling)
      set(timeout ${ceiling})
    endif()
    string(APPEND properties " TIMEOUT ${timeout}")
  endif()
  string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES ${properties})\n")
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
