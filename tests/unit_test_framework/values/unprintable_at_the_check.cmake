# A check on a value that cannot be printed fails to compile with an error
# that names the check's own line and says why: no operator<< at all, or one
# in the global namespace, where the checks cannot find it.
#
#   cmake -DCOMPILER=<c++> "-DFLAGS=<flags>" -DINCLUDE_DIR=<dir> -DWORK_DIR=<dir> -P unprintable_at_the_check.cmake
cmake_policy(VERSION 3.25)
set(declaration_none "struct shown { bool operator==(shown) const { return true; } };")
set(reason_none "this type has no operator<< for std::ostream")
set(declaration_global "namespace elsewhere {
struct thing { bool operator==(thing) const { return true; } };
}
using shown = elsewhere::thing;
std::ostream& operator<<(std::ostream& os, elsewhere::thing const&) { return os; }")
set(reason_global "declared in the global namespace")

separate_arguments(flags NATIVE_COMMAND "${FLAGS}")
set(failed "")
foreach(kind none global)
  foreach(standard 17 20)
    set(source "${WORK_DIR}/unprintable_${kind}_${standard}.cpp")
    file(WRITE "${source}" "#include <quill/test/test_tools.hpp>

#include <ostream>

${declaration_${kind}}

void check() {
    QUILL_CHECK_EQUAL(shown(), shown()); // the check's line
}
")
    file(STRINGS "${source}" lines)
    list(FIND lines "    QUILL_CHECK_EQUAL(shown(), shown()); // the check's line" index)
    math(EXPR line "${index} + 1")
    execute_process(
      COMMAND ${COMPILER} ${flags} -std=c++${standard} -fsyntax-only -I ${INCLUDE_DIR} ${source}
      RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_VARIABLE output)
    string(APPEND errors "${output}")
    get_filename_component(name "${source}" NAME)
    if(result EQUAL 0)
      string(APPEND failed "${kind} (C++${standard}): compiled\n")
    elseif(NOT errors MATCHES "${name}:${line}:")
      string(APPEND failed "${kind} (C++${standard}): no error names ${name}:${line}\n${errors}\n")
    elseif(NOT errors MATCHES "${reason_${kind}}")
      string(APPEND failed "${kind} (C++${standard}): not \"${reason_${kind}}\"\n${errors}\n")
    endif()
  endforeach()
endforeach()
if(failed)
  message(FATAL_ERROR "${failed}")
endif()
