# Script mode of quill_discover_tests: lists the module's tree as a DOT graph
# and writes one add_test per test case into CTEST_FILE.
cmake_minimum_required(VERSION 3.25)
foreach(var TEST_EMULATOR TEST_EXTRA_ARGS TEST_PROPERTIES)
  string(REPLACE "<;>" ";" ${var} "${${var}}")
endforeach()

# The listing must not depend on the environment the build runs in: the
# module's parameters also come from QUILL_TEST_* variables (a report sink in
# a file would take the listing away, a filter or a debugger wait would change
# it), so those are cleared and the listing's own parameters given.
execute_process(COMMAND ${CMAKE_COMMAND} -E environment OUTPUT_VARIABLE environment)
string(REGEX MATCHALL "(^|\n)QUILL_[A-Za-z0-9_]*=" names "${environment}")
foreach(name IN LISTS names)
  string(REGEX REPLACE "[\n=]" "" name "${name}")
  unset(ENV{${name}})
endforeach()
execute_process(
  COMMAND ${TEST_EMULATOR} ${TEST_EXECUTABLE} --list_content=DOT --report_sink=stderr
  WORKING_DIRECTORY "${TEST_WORKING_DIRECTORY}"
  RESULT_VARIABLE code
  OUTPUT_VARIABLE out
  ERROR_VARIABLE listing
  TIMEOUT 120)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --list_content=DOT failed (${code}):\n${out}${listing}")
endif()

string(REPLACE "\r" "" listing "${listing}")
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(ids "")
string(ASCII 1 _backslash)
string(ASCII 2 _bar)
foreach(line IN LISTS lines)
  if(line MATCHES "^tu([0-9]+)\\[shape=[^,]+(,peripheries=2)?,fontname=Helvetica,color=(green|yellow),label=\"(.*)\"\\];$")
    set(id ${CMAKE_MATCH_1})
    set(enabled_${id} ${CMAKE_MATCH_3})
    set(label "${CMAKE_MATCH_4}")
    list(APPEND ids ${id})
    # name|file(line)|labels: @a @b. The listing escapes a backslash, a quote
    # and '{}|<>' with a backslash; an escaped bar is no field separator, so
    # it is held aside while the fields are split. A label may hold a blank.
    string(REPLACE "\\\\" "${_backslash}" label "${label}")
    string(REPLACE "\\|" "${_bar}" label "${label}")
    string(REGEX REPLACE "\\\\([<>{}\"])" "\\1" label "${label}")
    set(labels_${id} "")
    if(label MATCHES "^([^|]*)\\|[^|]*\\([0-9]+\\)(\\|labels: @(.*))?$")
      set(name_${id} "${CMAKE_MATCH_1}")
      if(CMAKE_MATCH_2)
        string(REPLACE " @" ";" labels_${id} "${CMAKE_MATCH_3}")
      endif()
    else()
      set(name_${id} "${label}")
    endif()
    foreach(var name_${id} labels_${id})
      string(REPLACE "${_bar}" "|" ${var} "${${var}}")
      string(REPLACE "${_backslash}" "\\" ${var} "${${var}}")
    endforeach()
  elseif(line MATCHES "^tu([0-9]+) -> tu([0-9]+);$")
    set(parent_${CMAKE_MATCH_2} ${CMAKE_MATCH_1})
  endif()
endforeach()
if(NOT ids)
  message(FATAL_ERROR "quill_discover_tests(${TEST_TARGET}): no test tree in the output of "
                      "${TEST_EXECUTABLE} --list_content=DOT:\n${out}${listing}")
endif()

function(_quill_quote var text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "$" "\\$" text "${text}")
  set(${var} "\"${text}\"" PARENT_SCOPE)
endfunction()

set(command "")
foreach(word IN LISTS TEST_EMULATOR ITEMS "${TEST_EXECUTABLE}")
  _quill_quote(quoted "${word}")
  string(APPEND command " ${quoted}")
endforeach()
set(extra "")
foreach(word IN LISTS TEST_EXTRA_ARGS)
  _quill_quote(quoted "${word}")
  string(APPEND extra " ${quoted}")
endforeach()

set(script "")
foreach(id IN LISTS ids)
  # Ids from 0x10000 on are test cases; the master suite has no parent.
  if(id LESS 65536)
    continue()
  endif()
  # The path from the master suite down; the case has its suites' labels too.
  set(path "${name_${id}}")
  set(labels ${labels_${id}})
  set(up ${parent_${id}})
  while(DEFINED parent_${up})
    set(path "${name_${up}}/${path}")
    list(PREPEND labels ${labels_${up}})
    set(up ${parent_${up}})
  endwhile()
  # --run_test=<path> would select other cases too, or none.
  if(path MATCHES "[,:|*]|^[!+@]|^/|//|/$|^$")
    message(WARNING "quill_discover_tests(${TEST_TARGET}): test case \"${path}\" is not "
                    "registered: --run_test cannot select a name with ',', ':', '|' or '*', "
                    "a leading '!', '+' or '@', or an empty name")
    continue()
  endif()
  _quill_quote(test_name "${TEST_PREFIX}${path}")
  _quill_quote(filter "--run_test=${path}")
  string(APPEND script "add_test(${test_name}${command} ${filter}${extra})\n")
  # The case's labels join the LABELS given to quill_discover_tests.
  _quill_quote(props "${TEST_WORKING_DIRECTORY}")
  set(props " WORKING_DIRECTORY ${props}")
  list(LENGTH TEST_PROPERTIES count)
  set(i 0)
  while(i LESS count)
    math(EXPR j "${i} + 1")
    list(GET TEST_PROPERTIES ${i} key)
    list(GET TEST_PROPERTIES ${j} value)
    if(key STREQUAL "LABELS")
      list(APPEND labels ${value})
    else()
      _quill_quote(quoted "${value}")
      string(APPEND props " ${key} ${quoted}")
    endif()
    math(EXPR i "${i} + 2")
  endwhile()
  list(REMOVE_DUPLICATES labels)
  if(labels)
    _quill_quote(quoted "${labels}")
    string(APPEND props " LABELS ${quoted}")
  endif()
  if(enabled_${id} STREQUAL "yellow")
    string(APPEND props " DISABLED TRUE")
  endif()
  string(APPEND script "set_tests_properties(${test_name} PROPERTIES${props})\n")
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
