# quill_discover_tests(<target> [TEST_PREFIX <prefix>] [EXTRA_ARGS <arg>...]
#                      [WORKING_DIRECTORY <dir>] [PROPERTIES <name> <value>...])
#
# Registers every test case of the Quill test module <target> with CTest, one
# CTest test per case, named <prefix><path> (the path suite/sub_suite/case)
# and running the module with --run_test=<path> and the EXTRA_ARGS, in the
# WORKING_DIRECTORY (default: the current binary directory). The cases are
# read from the module's --list_content=DOT listing after each build; labels
# become CTest labels, and cases disabled by default are registered as
# disabled. PROPERTIES are set on every test; LABELS, ENVIRONMENT and
# SKIP_REGULAR_EXPRESSION add to what the function sets itself. A case that
# its precondition or a failed dependency skips is skipped in CTest too (the
# failed dependency fails its own test only). A case whose name --run_test
# cannot select on its own fails the build, naming it. Two modules whose
# tests have the same names (the same suite/case, no TEST_PREFIX to tell
# them apart) get a warning at each ctest run.
# (A cache entry: the function is called from other directories than this
# file was included in, for instance by a project that embeds Quill.)
set(_QUILL_DISCOVER_TESTS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/QuillDiscoverTestsScript.cmake
    CACHE INTERNAL "quill_discover_tests' script")

function(quill_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TEST_PREFIX;WORKING_DIRECTORY"
                        "EXTRA_ARGS;PROPERTIES")
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  get_property(emulator TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR)
  if(NOT emulator AND CMAKE_CROSSCOMPILING_EMULATOR)
    set(emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
  endif()
  # Under Wine the cases share the run's persistent wineserver (the fixture
  # of quill_setup_wine), unless the caller names the fixtures they require.
  get_property(wine_fixture GLOBAL PROPERTY QUILL_WINE_FIXTURE)
  if(emulator AND wine_fixture AND NOT "FIXTURES_REQUIRED" IN_LIST arg_PROPERTIES)
    list(APPEND arg_PROPERTIES FIXTURES_REQUIRED ${wine_fixture})
  endif()
  set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_quill_tests.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_quill_include.cmake)
  # Lists travel to the script with a separator CMake leaves alone.
  string(REPLACE ";" "<;>" extra_args "${arg_EXTRA_ARGS}")
  string(REPLACE ";" "<;>" properties "${arg_PROPERTIES}")
  string(REPLACE ";" "<;>" emulator "${emulator}")
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS ${ctest_file}
    COMMAND ${CMAKE_COMMAND}
      "-DTEST_TARGET=${target}"
      "-DTEST_EXECUTABLE=$<TARGET_FILE:${target}>"
      "-DTEST_EMULATOR=${emulator}"
      "-DTEST_PREFIX=${arg_TEST_PREFIX}"
      "-DTEST_EXTRA_ARGS=${extra_args}"
      "-DTEST_PROPERTIES=${properties}"
      "-DTEST_WORKING_DIRECTORY=${arg_WORKING_DIRECTORY}"
      "-DCTEST_FILE=${ctest_file}"
      -P ${_QUILL_DISCOVER_TESTS_SCRIPT}
    VERBATIM)
  file(WRITE ${include_file}
    "if(EXISTS \"${ctest_file}\")\n"
    "  include(\"${ctest_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
