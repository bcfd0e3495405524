# Run after a test program is built: lists its gtest suites and writes one ctest test per suite,
# named PREFIX.SUITE (PROGRAM --gtest_filter=SUITE.*), into OUTPUT, which ctest reads. The prefix
# (the program's folder) keeps two programs' suites of one name apart. Each suite's COST is its number
# of cases, so that a first run, with no times of its own yet, starts the large suites first.
# ENVIRONMENT, when given, is set on every test.
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests OUTPUT_VARIABLE listed ERROR_VARIABLE errors
                RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${listed}${errors}")
endif()

string(REPLACE ";" "," listed "${listed}")
string(REPLACE "\n" ";" lines "${listed}")
set(suites)
set(suite)
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(cases_${suite} 0)
  elseif(suite AND line MATCHES "^  [A-Za-z0-9_/]")
    math(EXPR cases_${suite} "${cases_${suite}} + 1")
  endif()
endforeach()
if(NOT suites)
  message(FATAL_ERROR "${PROGRAM} lists no test suite")
endif()

set(content "")
foreach(suite IN LISTS suites)
  set(name "${PREFIX}.${suite}")
  string(APPEND content "add_test([=[${name}]=] [=[${PROGRAM}]=] [=[--gtest_filter=${suite}.*]=])\n")
  string(APPEND content "set_tests_properties([=[${name}]=] PROPERTIES COST ${cases_${suite}})\n")
  if(ENVIRONMENT)
    string(APPEND content "set_tests_properties([=[${name}]=] PROPERTIES ENVIRONMENT [=[${ENVIRONMENT}]=])\n")
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${content}")
