# Checks what quill_discover_tests made of discover_module (see
# discover_module.cpp), in script mode.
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
foreach(name "a,b" "a:b" "a|b" "a*")
  string(FIND "${registered}" "odd/${name}\"" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "odd/${name} is registered although --run_test cannot select it alone")
  endif()
endforeach()

# The same listing in an environment that would send it elsewhere or filter
# it: the same tests, and a warning naming each case left out.
file(MAKE_DIRECTORY ${WORK_DIR})
set(again ${WORK_DIR}/again.cmake)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env QUILL_TEST_REPORT_SINK=r.txt QUILL_TEST_RUN_FILTERS=odd
          QUILL_TEST_LOG_LEVEL=all
    ${CMAKE_COMMAND} -DTEST_TARGET=discover_module -DTEST_EXECUTABLE=${MODULE}
    "-DTEST_EMULATOR=${EMULATOR}" -DTEST_PREFIX=discover.
    "-DTEST_PROPERTIES=LABELS<;>discovered<;>LABELS<;>${PLATFORM}"
    -DTEST_WORKING_DIRECTORY=${WORK_DIR} -DCTEST_FILE=${again} -P ${SCRIPT}
  RESULT_VARIABLE code ERROR_VARIABLE warnings)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "discovery failed in a QUILL_TEST_* environment:\n${warnings}")
endif()
file(STRINGS ${again} again_tests REGEX "^add_test")
file(STRINGS ${REGISTERED} built_tests REGEX "^add_test")
list(LENGTH built_tests count)
if(NOT again_tests STREQUAL built_tests OR count LESS 4)
  message(FATAL_ERROR "the environment changed the tests:\n${again_tests}\nbuild:\n${built_tests}")
endif()
foreach(name "a,b" "a:b" "a|b" "a*")
  string(FIND "${warnings}" "\"odd/${name}\"" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no warning names odd/${name}:\n${warnings}")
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
