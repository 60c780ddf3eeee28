# Test helpers.
#
#   quill_add_test(<name> SOURCES ... [LIBRARIES ...] [ARGS ...] [LABELS ...])
#     An executable run by CTest; it passes when it exits with 0.
#
#   quill_add_approval_test(<name> COMMAND <target> [args...] APPROVED <file>
#                           [ENV VAR=value ...] [REPLACE <regex> <with> ...]
#                           [WORKING_DIRECTORY <dir>])
#     Runs the program as a process and compares its exit code, standard output
#     and standard error with the approved file (see cmake/QuillApproval.cmake).
#     <file>.<platform>.approved, when present, is used instead of
#     <file>.approved (platform: windows or linux).
#
# On Windows every test runs under Wine, in the build tree's prefix, which the
# wine_prefix fixture creates once before the first test; it also keeps one
# wineserver up for the whole run, which wine_server_stop ends.

if(WIN32)
  set(QUILL_TEST_PLATFORM windows)
else()
  set(QUILL_TEST_PLATFORM linux)
endif()

# The same tests a consumer's quill_setup_wine() adds (cmake/QuillWine.cmake).
quill_wine_server_tests(FIXTURE wine)

function(_quill_test_properties name)
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine)
  endif()
  set_property(TEST ${name} APPEND PROPERTY LABELS ${QUILL_TEST_PLATFORM})
endfunction()

# A source that must not compile: the test builds it and passes when the
# compiler's output matches MESSAGE (the diagnostic a user would see).
function(quill_add_refused_source_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SOURCE;MESSAGE" "")
  add_executable(${name} EXCLUDE_FROM_ALL ${arg_SOURCE})
  target_link_libraries(${name} PRIVATE quill_unit_test_framework)
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} --build ${PROJECT_BINARY_DIR} --target ${name})
  set_tests_properties(${name} PROPERTIES PASS_REGULAR_EXPRESSION "${arg_MESSAGE}")
endfunction()

function(quill_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES;ARGS;LABELS")
  add_executable(${name} ${arg_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES})
  add_test(NAME ${name} COMMAND ${name} ${arg_ARGS})
  _quill_test_properties(${name})
  if(arg_LABELS)
    set_property(TEST ${name} APPEND PROPERTY LABELS ${arg_LABELS})
  endif()
endfunction()

function(quill_add_approval_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "APPROVED;WORKING_DIRECTORY"
                        "COMMAND;ENV;REPLACE;LABELS")
  list(POP_FRONT arg_COMMAND program)
  if(TARGET ${program})
    set(program $<TARGET_FILE:${program}>)
    if(CMAKE_CROSSCOMPILING_EMULATOR)
      set(program ${CMAKE_CROSSCOMPILING_EMULATOR} ${program})
    endif()
  endif()
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  get_filename_component(approved ${arg_APPROVED} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  if(EXISTS ${approved}.${QUILL_TEST_PLATFORM}.approved)
    set(approved ${approved}.${QUILL_TEST_PLATFORM}.approved)
  else()
    set(approved ${approved}.approved)
  endif()
  # Lists travel to the script with a separator CMake leaves alone.
  string(REPLACE ";" "<;>" command "${program};${arg_COMMAND}")
  string(REPLACE ";" "<;>" env "${arg_ENV}")
  string(REPLACE ";" "<;>" replace "${arg_REPLACE}")
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND}
      "-DAPPROVAL_COMMAND=${command}"
      "-DAPPROVAL_ENV=${env}"
      "-DAPPROVAL_REPLACE=${replace}"
      "-DAPPROVAL_APPROVED=${approved}"
      "-DAPPROVAL_RECEIVED=${CMAKE_CURRENT_BINARY_DIR}/${name}.received"
      "-DAPPROVAL_WORKING_DIRECTORY=${arg_WORKING_DIRECTORY}"
      -P ${PROJECT_SOURCE_DIR}/cmake/QuillApproval.cmake)
  _quill_test_properties(${name})
  set_property(TEST ${name} APPEND PROPERTY LABELS approval ${arg_LABELS})
endfunction()
