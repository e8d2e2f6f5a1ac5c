# Writes the cases of one test program to a file, one a line, so that CTest can run
# each case as a test of its own and spread a long program over several cores. Run
# after every link of the program:
#   cmake -D PROGRAM=<file> -D KIND=gtest|qtest -D OUTPUT=<file> -P OvlListTestCases.cmake
# GoogleTest cases are written as Suite.Name, Qt Test cases as the slot's name.
cmake_minimum_required(VERSION 3.25)

if(KIND STREQUAL "gtest")
  set(list_option --gtest_list_tests)
elseif(KIND STREQUAL "qtest")
  set(list_option -functions)
else()
  message(FATAL_ERROR "KIND must be gtest or qtest, not '${KIND}'")
endif()

# Listing runs nothing of the tests, but a Qt Test program makes its application
# object first: give it a platform that needs no display, and no bus to reach.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DBUS_SESSION_BUS_ADDRESS --unset=DISPLAY QT_QPA_PLATFORM=offscreen
          ${PROGRAM} ${list_option}
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE status
  TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Could not list the cases of ${PROGRAM} (${status}):\n${listing}${errors}")
endif()

set(cases "")
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(KIND STREQUAL "gtest")
    # "Suite." on a line of its own, then "  Name" for each of its cases; a
    # parameterised case carries a comment after "#".
    string(REGEX REPLACE " *#.*$" "" line "${line}")
    if(line MATCHES "^([A-Za-z0-9_/]+)\\.$")
      set(suite "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^  ([A-Za-z0-9_/]+)$")
      list(APPEND cases "${suite}.${CMAKE_MATCH_1}")
    endif()
  elseif(line MATCHES "^([A-Za-z0-9_]+)\\(\\)$")
    list(APPEND cases "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(NOT cases)
  message(FATAL_ERROR "${PROGRAM} lists no cases:\n${listing}${errors}")
endif()

list(JOIN cases "\n" text)
file(WRITE "${OUTPUT}" "${text}\n")
