# Fails when a header that declares suites, cases, fixtures or decorators
# reaches a standard header beyond the few a test source may pay for, or a
# header with the tree's or the framework's definitions. The string and
# checking headers it names (basic_cstring, assertion_result) are checked
# with the checking macros, so their own includes are not looked into here.
# Run as
#   cmake -DCXX=<compiler> -DINCLUDE_DIR=<include> -DWORK_DIR=<dir> -P light_declarations.cmake
set(sources
  "quill/function.hpp"
  "quill/test/tree/counted_ptr.hpp"
  "quill/test/tree/test_unit_fwd.hpp"
  "quill/test/tree/observer.hpp"
  "quill/test/tree/fixture_access.hpp"
  "quill/test/tree/fixture.hpp"
  "quill/test/tree/decorator.hpp"
  "quill/test/tree/global_fixture.hpp"
  "quill/test/tree/auto_registration.hpp"
  "quill/test/unit_test_main.hpp"
  "quill/test/unit_test_suite.hpp"
  "quill/test/unit_test_module.hpp")
cmake_policy(SET CMP0057 NEW)
set(allowed_std cstddef cstdint iosfwd initializer_list new type_traits)
set(not_looked_into "quill/utils/basic_cstring.hpp|quill/test/tools/")
set(forbidden "quill/(exception|test/framework|test/tree/test_unit|test/tree/parameterized|test/tree/data|test/unit_test_log[a-z_]*|test/execution_monitor)\\.hpp")

set(failed "")
set(n 0)
foreach(header IN LISTS sources)
  # The module header defines main only with QUILL_TEST_MODULE: both ways.
  foreach(prefix "" "#define QUILL_TEST_MODULE m\n")
    math(EXPR n "${n} + 1")
    set(source "${WORK_DIR}/light_declaration_${n}.cpp")
    file(WRITE "${source}" "${prefix}#include <${header}>\n")
    execute_process(
      COMMAND ${CXX} -std=c++17 -H -fsyntax-only -I ${INCLUDE_DIR} ${source}
      RESULT_VARIABLE rc ERROR_VARIABLE trace OUTPUT_QUIET)
    if(NOT rc EQUAL 0)
      string(APPEND failed "${header}: does not compile\n${trace}\n")
      continue()
    endif()
    string(REPLACE "\n" ";" lines "${trace}")
    set(skip_below 0) # the depth of a header whose includes are not looked into
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "^(\\.+) (.*)$")
        continue()
      endif()
      string(LENGTH "${CMAKE_MATCH_1}" depth)
      set(path "${CMAKE_MATCH_2}")
      if(skip_below GREATER 0 AND depth GREATER skip_below)
        continue()
      endif()
      set(skip_below 0)
      if(path MATCHES "/include/(quill/.*)$")
        set(ours "${CMAKE_MATCH_1}")
        if(ours MATCHES "^${forbidden}$")
          string(APPEND failed "${header}: reaches ${ours}\n")
        elseif(ours MATCHES "^(${not_looked_into})")
          set(skip_below ${depth})
        endif()
      else()
        # A standard header: only the allowed ones, and not what they include.
        get_filename_component(name "${path}" NAME)
        if(NOT name IN_LIST allowed_std)
          string(APPEND failed "${header}: reaches ${path}\n")
        endif()
        set(skip_below ${depth})
      endif()
    endforeach()
  endforeach()
endforeach()
if(failed)
  message(FATAL_ERROR "${failed}")
endif()
