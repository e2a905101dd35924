# Run by ctest before it runs anything (a TEST_INCLUDE_FILES script): lists the tests of the
# test program and gives ctest one entry per suite, and one per test for the tests in
# tests/e2e/, which start the program in a terminal and take seconds each. A process per test
# would cost each quick test a sanitized start-up several times its own run; a process per
# suite alone would leave one long scenario suite running after every other entry has ended.
#
# Variables set by the include file: TEST_PROGRAM, ENTRY_FILE (the file written and included).

execute_process(
  COMMAND "${TEST_PROGRAM}" --gtest_list_tests "--gtest_output=json:${ENTRY_FILE}.json"
  RESULT_VARIABLE listed
  OUTPUT_QUIET ERROR_VARIABLE list_error
  TIMEOUT 120)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "listing the tests of ${TEST_PROGRAM} failed: ${list_error}")
endif()
file(READ "${ENTRY_FILE}.json" listing)

set(entries "")
string(JSON suite_count LENGTH "${listing}" testsuites)
math(EXPR last_suite "${suite_count} - 1")
foreach(s RANGE ${last_suite})
  string(JSON suite GET "${listing}" testsuites ${s} name)
  string(JSON test_count LENGTH "${listing}" testsuites ${s} testsuite)
  math(EXPR last_test "${test_count} - 1")
  set(scenarios "")
  set(others 0)
  foreach(t RANGE ${last_test})
    string(JSON file GET "${listing}" testsuites ${s} testsuite ${t} file)
    string(JSON name GET "${listing}" testsuites ${s} testsuite ${t} name)
    if(file MATCHES "tests/e2e/")
      list(APPEND scenarios "${name}")
    else()
      math(EXPR others "${others} + 1")
    endif()
  endforeach()
  # One test alone: its skip is the entry's.
  foreach(name IN LISTS scenarios)
    string(APPEND entries
           "add_test([=[${suite}.${name}]=] \"${TEST_PROGRAM}\" [=[--gtest_filter=${suite}.${name}]=])\n"
           "set_tests_properties([=[${suite}.${name}]=] PROPERTIES SKIP_REGULAR_EXPRESSION "
           "[=[\\[  SKIPPED \\]]=])\n")
  endforeach()
  if(others GREATER 0)
    # The suite's other tests in one process; a skip among them does not hide their results.
    set(filter "${suite}.*")
    if(scenarios)
      list(JOIN scenarios ":${suite}." excluded)
      string(APPEND filter "-${suite}.${excluded}")
    endif()
    string(APPEND entries
           "add_test([=[${suite}]=] \"${TEST_PROGRAM}\" [=[--gtest_filter=${filter}]=])\n")
  endif()
endforeach()
file(WRITE "${ENTRY_FILE}" "${entries}")
