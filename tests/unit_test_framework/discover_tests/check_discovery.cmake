# Checks what quill_discover_tests made of discover_module and
# decorated_module (see their sources), in script mode.
file(READ ${REGISTERED} registered)

function(expect_test name labels)
  string(REPLACE "." "\\." pattern "${name}")
  if(NOT registered MATCHES "add_test\\(\"discover\\.${pattern}\"")
    message(FATAL_ERROR "${name} is not registered:\n${registered}")
  endif()
  string(REGEX MATCH "set_tests_properties\\(\"discover\\.${pattern}\" [^\n]*" props "${registered}")
  string(FIND "${props}" "LABELS \"${labels}\"" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${name}: labels are not ${labels}: ${props}")
  endif()
endfunction()

# Suite labels reach the cases, a blank does not drop the other labels, and
# the LABELS given to quill_discover_tests come after them.
expect_test(vector/push_back "vector;discovered;${PLATFORM}")
expect_test(vector/nested/grows "vector;discovered;${PLATFORM}")
expect_test(labelled/two_labels "slow tests;fast;discovered;${PLATFORM}")
expect_test(odd/plain "discovered;${PLATFORM}")

# discover(NAME [VARIABLE=VALUE...]): runs the discovery of discover_module
# into WORK_DIR/NAME.cmake, the variables set; code and messages in
# NAME_code and NAME_messages.
file(MAKE_DIRECTORY ${WORK_DIR})
function(discover name)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${ARGN}
      ${CMAKE_COMMAND} -DTEST_TARGET=${name} -DTEST_EXECUTABLE=${MODULE}
      "-DTEST_EMULATOR=${EMULATOR}" -DTEST_PREFIX=discover.
      "-DTEST_PROPERTIES=LABELS<;>discovered<;>LABELS<;>${PLATFORM}"
      -DTEST_WORKING_DIRECTORY=${WORK_DIR} -DCTEST_FILE=${WORK_DIR}/${name}.cmake -P ${SCRIPT}
    RESULT_VARIABLE code ERROR_VARIABLE messages)
  set(${name}_code ${code} PARENT_SCOPE)
  set(${name}_messages "${messages}" PARENT_SCOPE)
endfunction()

# The same listing in an environment that would send it elsewhere or filter
# it: the same tests.
discover(again QUILL_TEST_REPORT_SINK=r.txt QUILL_TEST_RUN_FILTERS=odd QUILL_TEST_LOG_LEVEL=all)
if(NOT again_code EQUAL 0)
  message(FATAL_ERROR "discovery failed in a QUILL_TEST_* environment:\n${again_messages}")
endif()
file(STRINGS ${WORK_DIR}/again.cmake again_tests REGEX "^add_test")
file(STRINGS ${REGISTERED} built_tests REGEX "^add_test")
list(LENGTH built_tests count)
if(NOT again_tests STREQUAL built_tests OR count LESS 4)
  message(FATAL_ERROR "the environment changed the tests:\n${again_tests}\nbuild:\n${built_tests}")
endif()

# Names --run_test cannot select on their own fail the discovery, each named.
discover(odd DISCOVER_MODULE_TREE=odd)
if(odd_code EQUAL 0 OR EXISTS ${WORK_DIR}/odd.cmake)
  message(FATAL_ERROR "cases --run_test cannot select were accepted:\n${odd_messages}")
endif()
foreach(name "a,b" "a:b" "a|b" "a*")
  string(FIND "${odd_messages}" "\"odd/${name}\"" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the failed discovery does not name odd/${name}:\n${odd_messages}")
  endif()
endforeach()

# A program that prints no tree fails the discovery with a clear message.
execute_process(
  COMMAND ${CMAKE_COMMAND} -DTEST_TARGET=silent "-DTEST_EMULATOR=${CMAKE_COMMAND}<;>-E<;>echo"
    -DTEST_EXECUTABLE=no_tree
    -DTEST_WORKING_DIRECTORY=${WORK_DIR} -DCTEST_FILE=${WORK_DIR}/silent.cmake
    "-DTEST_EXTRA_ARGS=" -P ${SCRIPT}
  RESULT_VARIABLE code ERROR_VARIABLE message)
if(code EQUAL 0 OR NOT message MATCHES "no test tree in the output")
  message(FATAL_ERROR "a listing without a tree was accepted (${code}):\n${message}")
endif()

# CTest lists a test for every case of decorated_module, whatever its
# decorators (a timeout or expected failures, on it or on a suite above).
execute_process(COMMAND ${CTEST} --test-dir ${BINARY_DIR} --show-only=json-v1
  RESULT_VARIABLE code OUTPUT_VARIABLE listed ERROR_VARIABLE errors)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "ctest --show-only failed (${code}):\n${errors}")
endif()
string(JSON tests GET "${listed}" tests)
string(JSON count LENGTH "${tests}")
set(decorated "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${tests}" ${i} name)
  if(name MATCHES "^decorated\\.")
    list(APPEND decorated "${name}")
    string(JSON properties GET "${tests}" ${i} properties)
    if(name STREQUAL "decorated.decorators/disabled" AND NOT properties MATCHES "\"DISABLED\"")
      message(FATAL_ERROR "${name} is not disabled in CTest: ${properties}")
    endif()
  endif()
endforeach()
list(SORT decorated)
set(expected "")
foreach(name plain label description timeout expected_failures depends_on disabled precondition
             fixture parameterised/0 parameterised/1)
  list(APPEND expected "decorated.decorators/${name}")
endforeach()
list(APPEND expected "decorated.timed_suite/inside")
list(SORT expected)
if(NOT decorated STREQUAL expected)
  message(FATAL_ERROR "CTest lists\n  ${decorated}\nnot\n  ${expected}")
endif()

# A failing case with five dependents is one failure, the dependents and a
# case its precondition skips are skipped, in a CTest run of their own.
discover(counts DISCOVER_MODULE_TREE=counts)
if(NOT counts_code EQUAL 0)
  message(FATAL_ERROR "the discovery of the counts tree failed:\n${counts_messages}")
endif()
set(counts_dir ${WORK_DIR}/counts)
file(MAKE_DIRECTORY ${counts_dir})
file(WRITE ${counts_dir}/CTestTestfile.cmake "include(${WORK_DIR}/counts.cmake)\n")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env DISCOVER_MODULE_TREE=counts ${CTEST} -j4 --test-dir ${counts_dir}
  OUTPUT_VARIABLE counted ERROR_VARIABLE errors)
set(expected_lines "[0-9]+% tests passed, 1 tests failed out of 8" "counts/fails \\(Failed\\)")
foreach(name d1 d2 d3 d4 d5 not_ready)
  list(APPEND expected_lines "counts/${name} \\(Skipped\\)")
endforeach()
foreach(line IN LISTS expected_lines)
  if(NOT counted MATCHES "${line}")
    message(FATAL_ERROR "the CTest run of the counts tree has no \"${line}\":\n${counted}${errors}")
  endif()
endforeach()

# Two modules that register the same names: a warning, at each CTest run,
# naming both.
discover(first)
discover(second)
set(twice_dir ${WORK_DIR}/twice)
file(MAKE_DIRECTORY ${twice_dir})
file(WRITE ${twice_dir}/CTestTestfile.cmake
  "include(${WORK_DIR}/first.cmake)\ninclude(${WORK_DIR}/second.cmake)\n")
execute_process(COMMAND ${CTEST} -N --test-dir ${twice_dir}
  OUTPUT_VARIABLE listed ERROR_VARIABLE warnings)
string(REGEX REPLACE "[\n ]+" " " warnings "${warnings}") # as CMake wraps it
if(NOT warnings MATCHES "the CTest test \"discover\\.vector/push_back\" of second has the name of a test of first")
  message(FATAL_ERROR "no warning of the names registered twice:\n${listed}${warnings}")
endif()
