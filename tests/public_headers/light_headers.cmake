# Fails when a header that test sources include reaches a standard header
# beyond a few small ones, or one of the framework's heavy headers (the test
# tree, the framework, the log, the monitor), at C++17 or at C++20: what a
# test source pays for merely including the framework stays small.
#
#   cmake -DCOMPILER=<c++> -DINCLUDE_DIR=<dir> -DWORK_DIR=<dir> -P light_headers.cmake
cmake_policy(VERSION 3.25)
set(headers
  quill/test/unit_test.hpp
  quill/test/framework_fwd.hpp
  quill/test/test_tools.hpp
  quill/test/unit_test_suite.hpp
  quill/test/unit_test_module.hpp
  quill/test/unit_test_main.hpp
  quill/test/tools/assertion_result.hpp
  quill/test/tools/detail/checks.hpp
  quill/test/tools/detail/death_check.hpp
  quill/test/tools/detail/expression.hpp
  quill/test/tools/detail/print_helper.hpp
  quill/test/utils/lazy_ostream.hpp
  quill/test/tree/auto_registration.hpp
  quill/test/tree/counted_ptr.hpp
  quill/test/tree/decorator.hpp
  quill/test/tree/fixture.hpp
  quill/test/tree/fixture_access.hpp
  quill/test/tree/global_fixture.hpp
  quill/test/tree/observer.hpp
  quill/test/tree/param_macros.hpp
  quill/test/tree/subcase.hpp
  quill/test/tree/typed.hpp
  quill/test/tree/test_unit_fwd.hpp
  quill/utils/basic_cstring.hpp
  quill/function.hpp)
set(allowed climits cstddef cstdint cwchar iosfwd initializer_list new)
set(heavy "quill/(exception|test/framework|test/tree/test_unit|test/tree/parameterized|test/tree/data|test/unit_test_log[a-z_]*|test/execution_monitor)\\.hpp")

set(failed "")
set(n 0)
foreach(header IN LISTS headers)
  # The module header defines main only with QUILL_TEST_MODULE: both ways.
  set(prefixes "")
  if(header STREQUAL "quill/test/unit_test_module.hpp")
    set(prefixes "#define QUILL_TEST_MODULE m\n")
  endif()
  foreach(prefix "" ${prefixes})
    foreach(standard 17 20)
      math(EXPR n "${n} + 1")
      set(source "${WORK_DIR}/light_header_${n}.cpp")
      file(WRITE "${source}" "${prefix}#include <${header}>\n")
      execute_process(
        COMMAND ${COMPILER} -std=c++${standard} -H -fsyntax-only -I ${INCLUDE_DIR} ${source}
        RESULT_VARIABLE result ERROR_VARIABLE trace OUTPUT_QUIET)
      if(NOT result EQUAL 0)
        string(APPEND failed "${header} (C++${standard}): does not compile\n${trace}\n")
        continue()
      endif()
      # -H prints one line per opened header: dots for the depth, then the path.
      string(REGEX MATCHALL "[^\n]+" lines "${trace}")
      set(reached "")
      foreach(line IN LISTS lines)
        if(line MATCHES "/include/(quill/.*)$")
          set(ours "${CMAKE_MATCH_1}")
          if(ours MATCHES "^${heavy}$")
            list(APPEND reached "${ours}")
          endif()
        # A standard header is .../c++/<name> or .../c++/<version>/<name>; its
        # internals live in subfolders and come with the headers that include them.
        elseif(line MATCHES "/c\\+\\+/([0-9][^/]*/)?([^/.]+)$")
          if(NOT CMAKE_MATCH_2 IN_LIST allowed)
            list(APPEND reached "<${CMAKE_MATCH_2}>")
          endif()
        endif()
      endforeach()
      if(reached)
        list(REMOVE_DUPLICATES reached)
        list(JOIN reached ", " reached)
        string(APPEND failed "${header} (C++${standard}) reaches ${reached}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(failed)
  message(FATAL_ERROR "${failed}")
endif()
list(JOIN allowed ", " allowed)
message(STATUS "from the standard library only ${allowed}, and no heavy framework header")
