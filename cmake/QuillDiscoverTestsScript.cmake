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
set(unreadable "")
string(ASCII 1 _backslash)
string(ASCII 2 _bar)
foreach(line IN LISTS lines)
  if(line MATCHES "^tu([0-9]+)\\[shape=[^,]+(,peripheries=2)?,fontname=Helvetica,color=(green|yellow),label=\"(.*)\"\\];$")
    set(id ${CMAKE_MATCH_1})
    set(enabled_${id} ${CMAKE_MATCH_3})
    set(label "${CMAKE_MATCH_4}")
    list(APPEND ids ${id})
    # name|file(line)[|timeout=N][|expected failures=N][|labels: @a @b]; the
    # master suite's label is its name alone. The listing escapes a
    # backslash, a quote and '{}|<>' with a backslash; an escaped bar is no
    # field separator, so it is held aside while the fields are split. A
    # label may hold a blank.
    string(REPLACE "\\\\" "${_backslash}" label "${label}")
    string(REPLACE "\\|" "${_bar}" label "${label}")
    string(REGEX REPLACE "\\\\([<>{}\"])" "\\1" label "${label}")
    set(labels_${id} "")
    if(label MATCHES "^([^|]*)\\|[^|]*\\([0-9]+\\)(\\|timeout=[0-9]+)?(\\|expected failures=[0-9]+)?(\\|labels: @(.*))?$")
      set(name_${id} "${CMAKE_MATCH_1}")
      if(CMAKE_MATCH_4)
        string(REPLACE " @" ";" labels_${id} "${CMAKE_MATCH_5}")
      endif()
    elseif(NOT label MATCHES "[|]")
      set(name_${id} "${label}")
    else()
      set(name_${id} "${label}")
      list(APPEND unreadable "${line}")
    endif()
    foreach(var name_${id} labels_${id})
      string(REPLACE "${_bar}" "|" ${var} "${${var}}")
      string(REPLACE "${_backslash}" "\\" ${var} "${${var}}")
    endforeach()
  elseif(line MATCHES "^tu([0-9]+) -> tu([0-9]+);$")
    set(parent_${CMAKE_MATCH_2} ${CMAKE_MATCH_1})
  endif()
endforeach()
if(unreadable)
  list(JOIN unreadable "\n  " unreadable)
  message(FATAL_ERROR "quill_discover_tests(${TEST_TARGET}): cannot read these nodes of the "
                      "listing of ${TEST_EXECUTABLE} --list_content=DOT:\n  ${unreadable}")
endif()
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

# Each discovered test runs its case with QUILL_CTEST_CASE naming it: a
# case (or a suite above it) skipped by a precondition or a failed
# dependency then writes "Skipped by Quill.Test: ...", which CTest counts as
# skipped. A failed dependency thus fails its own test only, not each of its
# dependents' too.
set(script "")
set(unselectable "")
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
    list(APPEND unselectable "\"${path}\"")
    continue()
  endif()
  _quill_quote(test_name "${TEST_PREFIX}${path}")
  _quill_quote(filter "--run_test=${path}")
  string(APPEND script "_quill_discovered(${test_name})\n"
                       "add_test(${test_name}${command} ${filter}${extra})\n")
  # The case's labels join the LABELS given to quill_discover_tests, and so
  # do the environment and the skip expressions.
  _quill_quote(props "${TEST_WORKING_DIRECTORY}")
  set(props " WORKING_DIRECTORY ${props}")
  set(environment "QUILL_CTEST_CASE=${path}")
  set(skip "Skipped by Quill\\.Test: ")
  list(LENGTH TEST_PROPERTIES count)
  set(i 0)
  while(i LESS count)
    math(EXPR j "${i} + 1")
    list(GET TEST_PROPERTIES ${i} key)
    list(GET TEST_PROPERTIES ${j} value)
    if(key STREQUAL "LABELS")
      list(APPEND labels ${value})
    elseif(key STREQUAL "ENVIRONMENT")
      list(APPEND environment ${value})
    elseif(key STREQUAL "SKIP_REGULAR_EXPRESSION")
      list(APPEND skip ${value})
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
  foreach(list environment skip)
    string(REPLACE ";" "\\;" ${list} "${${list}}")
  endforeach()
  _quill_quote(quoted "${environment}")
  string(APPEND props " ENVIRONMENT ${quoted}")
  _quill_quote(quoted "${skip}")
  string(APPEND props " SKIP_REGULAR_EXPRESSION ${quoted}")
  if(enabled_${id} STREQUAL "yellow")
    string(APPEND props " DISABLED TRUE")
  endif()
  string(APPEND script "set_tests_properties(${test_name} PROPERTIES${props})\n")
endforeach()
if(unselectable)
  list(JOIN unselectable "\n  " unselectable)
  message(FATAL_ERROR "quill_discover_tests(${TEST_TARGET}): cannot register these test cases, "
                      "since --run_test cannot select a name with ',', ':', '|' or '*', a "
                      "leading '!', '+' or '@', or an empty name, on its own (rename them):\n"
                      "  ${unselectable}")
endif()

# Read by ctest, which reads the tests of every directory in one scope: a
# name that another module registered already is a warning.
_quill_quote(module "${TEST_TARGET}")
file(WRITE "${CTEST_FILE}"
  "if(NOT COMMAND _quill_discovered)\n"
  "  function(_quill_discovered name)\n"
  "    string(MD5 key \"\${name}\")\n"
  "    get_property(owner GLOBAL PROPERTY _quill_discovered_\${key})\n"
  "    if(owner)\n"
  "      message(WARNING \"quill_discover_tests: the CTest test \\\"\${name}\\\" of \"\n"
  "                      \"\${_quill_module} has the name of a test of \${owner}: \"\n"
  "                      \"give one module another TEST_PREFIX\")\n"
  "    else()\n"
  "      set_property(GLOBAL PROPERTY _quill_discovered_\${key} \"\${_quill_module}\")\n"
  "    endif()\n"
  "  endfunction()\n"
  "endif()\n"
  "set(_quill_module ${module})\n"
  "${script}")
