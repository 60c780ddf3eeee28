# quill_add_fuzzer(<target> SOURCES <file>... LIBRARIES <lib>... SEEDS <dir>
#                  [TEST <name>] [ARGS <libFuzzer option>...])
#   A libFuzzer target (clang, linux-fuzz preset) and a bounded smoke run of it
#   as a CTest test (<target>_smoke unless TEST names it): it starts from the
#   seeds kept in the source tree (read only) and writes what it discovers to
#   a fresh corpus in the build tree, never into the sources.
function(quill_add_fuzzer target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SEEDS;TEST" "SOURCES;LIBRARIES;ARGS")
  if(NOT arg_TEST)
    set(arg_TEST ${target}_smoke)
  endif()
  add_executable(${target} ${arg_SOURCES})
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${target} PRIVATE ${arg_LIBRARIES})
  # Each smoke run starts from the seeds alone, so that what one run found
  # does not change what the next one (or CI's) explores.
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${target}_corpus)
  add_test(NAME ${arg_TEST}
    COMMAND sh -c "rm -rf \"$1\" && mkdir \"$1\" && shift && exec \"$@\"" sh ${corpus}
            $<TARGET_FILE:${target}> -max_total_time=5 -timeout=10 -seed=1 -print_final_stats=0
            ${arg_ARGS} ${corpus} ${arg_SEEDS})
  set_tests_properties(${arg_TEST} PROPERTIES LABELS "fuzz;${QUILL_TEST_PLATFORM}" TIMEOUT 120)
endfunction()
