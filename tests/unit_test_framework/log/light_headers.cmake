# Fails when one of the checking headers reaches a heavy standard header or
# one of the framework's heavy headers. Run as
#   cmake -DCXX=<compiler> -DINCLUDE_DIR=<include> -P light_headers.cmake
set(headers
  quill/test/test_tools.hpp
  quill/test/tools/assertion_result.hpp
  quill/test/tools/detail/checks.hpp
  quill/test/tools/detail/expression.hpp
  quill/test/tools/detail/print_helper.hpp
  quill/test/utils/lazy_ostream.hpp
  quill/utils/basic_cstring.hpp)
# What a test source may pay for: these standard headers (and what they
# include) and the framework's light headers.
set(allowed_std cstddef cstdint iosfwd initializer_list new type_traits climits cwchar)
set(failed "")
foreach(header IN LISTS headers)
  file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/light_header.cpp" "#include <${header}>\n")
  execute_process(
    COMMAND ${CXX} -std=c++20 -H -fsyntax-only -I ${INCLUDE_DIR}
            ${CMAKE_CURRENT_BINARY_DIR}/light_header.cpp
    RESULT_VARIABLE rc ERROR_VARIABLE trace OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    string(APPEND failed "${header}: does not compile\n${trace}\n")
    continue()
  endif()
  string(REPLACE "\n" ";" lines "${trace}")
  foreach(line IN LISTS lines)
    # Only what the header itself or a framework header includes directly.
    if(line MATCHES "^(\\.+) (.*)$")
      set(path "${CMAKE_MATCH_2}")
      if(path MATCHES "/include/(quill/.*)$")
        set(ours "${CMAKE_MATCH_1}")
        if(ours MATCHES "^quill/test/(framework|unit_test_log|unit_test_log_formatter|execution_monitor|unit_test_suite|tree/)")
          string(APPEND failed "${header}: reaches ${ours}\n")
        endif()
      elseif(path MATCHES "/c\\+\\+/[0-9]+/([a-z_]+)$")
        list(FIND allowed_std "${CMAKE_MATCH_1}" at)
        if(at EQUAL -1)
          string(APPEND failed "${header}: reaches <${CMAKE_MATCH_1}>\n")
        endif()
      endif()
    endif()
  endforeach()
endforeach()
if(failed)
  message(FATAL_ERROR "${failed}")
endif()
