# Script mode (cmake -P), run after a test program links: writes the
# names of the program's GoogleTest suites to OUTPUT, one a line, which
# the program's CTest file (engine_add_test) registers as one test each.
#
#   -D PROGRAM=<test program>  -D WORKING_DIRECTORY=<folder>  -D OUTPUT=<file>
#
# A program that cannot list its tests fails the build.

# Listing needs no leak check: a sanitized program's exit would run one.
set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:detect_leaks=0")
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKING_DIRECTORY}"
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result
                TIMEOUT 120)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} could not list its tests (${result}):\n${errors}")
endif()

# Suite lines start at the margin and end with "." (a typed or
# parameterised suite may carry a "# ..." comment); test lines are indented.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
        list(APPEND suites "${CMAKE_MATCH_1}")
    endif()
endforeach()
list(REMOVE_DUPLICATES suites)
if(suites STREQUAL "")
    message(FATAL_ERROR "${PROGRAM} lists no tests")
endif()

list(JOIN suites "\n" content)
file(WRITE "${OUTPUT}" "${content}\n")
