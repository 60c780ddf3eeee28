# Approval check, run in script mode by the tests that quill_add_approval_test
# declares. Runs APPROVAL_COMMAND and writes what it did as
#
#   exit code: <code>
#   --- stdout ---
#   <standard output>
#   --- stderr ---
#   <standard error>
#
# after normalising: CR LF becomes LF, elapsed times become <time>, and each
# APPROVAL_REPLACE pair (regex, replacement) is applied in order. The result is
# saved as APPROVAL_RECEIVED and compared with APPROVAL_APPROVED. With
# QUILL_APPROVE=1 in the environment the received text replaces the approved one.

foreach(var COMMAND ENV REPLACE)
  string(REPLACE "<;>" ";" APPROVAL_${var} "${APPROVAL_${var}}")
endforeach()

if(APPROVAL_ENV)
  set(command ${CMAKE_COMMAND} -E env ${APPROVAL_ENV} ${APPROVAL_COMMAND})
else()
  set(command ${APPROVAL_COMMAND})
endif()

execute_process(
  COMMAND ${command}
  WORKING_DIRECTORY "${APPROVAL_WORKING_DIRECTORY}"
  RESULT_VARIABLE code
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  INPUT_FILE /dev/null
  TIMEOUT 120)

function(_normalise var)
  set(text "${${var}}")
  string(REPLACE "\r\n" "\n" text "${text}")
  # Elapsed times in the log, the reports and the JUnit document.
  string(REGEX REPLACE "testing time: [0-9]+(us|ms)" "testing time: <time>" text "${text}")
  string(REGEX REPLACE "<TestingTime>[0-9]+</TestingTime>" "<TestingTime><time></TestingTime>" text "${text}")
  string(REGEX REPLACE " time=\"[0-9.e+-]+\"" " time=\"<time>\"" text "${text}")
  list(LENGTH APPROVAL_REPLACE n)
  set(i 0)
  while(i LESS n)
    math(EXPR j "${i} + 1")
    list(GET APPROVAL_REPLACE ${i} regex)
    list(GET APPROVAL_REPLACE ${j} with)
    string(REGEX REPLACE "${regex}" "${with}" text "${text}")
    math(EXPR i "${i} + 2")
  endwhile()
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

_normalise(out)
_normalise(err)
set(received "exit code: ${code}\n--- stdout ---\n${out}--- stderr ---\n${err}")
file(WRITE "${APPROVAL_RECEIVED}" "${received}")

if("$ENV{QUILL_APPROVE}" STREQUAL "1")
  file(WRITE "${APPROVAL_APPROVED}" "${received}")
  message(STATUS "approved: ${APPROVAL_APPROVED}")
  return()
endif()

if(NOT EXISTS "${APPROVAL_APPROVED}")
  message(FATAL_ERROR "no approved file ${APPROVAL_APPROVED}\nreceived:\n${received}")
endif()
file(READ "${APPROVAL_APPROVED}" approved)
# A unit that ran in under a microsecond is logged without a time: whether
# one is there is not compared.
string(REPLACE "; testing time: <time>" "" approved_untimed "${approved}")
string(REPLACE "; testing time: <time>" "" received_untimed "${received}")
if(NOT approved_untimed STREQUAL received_untimed)
  find_program(DIFF diff)
  if(DIFF)
    execute_process(COMMAND ${DIFF} -u "${APPROVAL_APPROVED}" "${APPROVAL_RECEIVED}"
                    OUTPUT_VARIABLE difference)
  else()
    set(difference "received:\n${received}")
  endif()
  message(FATAL_ERROR "output differs from ${APPROVAL_APPROVED}\n${difference}")
endif()
