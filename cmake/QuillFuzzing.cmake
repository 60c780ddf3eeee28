# quill_add_fuzz_smoke_test(<target> <seed dir>)
#   A bounded libFuzzer run of <target> (a few seconds) as a CTest test: it
#   starts from the seeds kept in the source tree (read only) and writes what
#   it discovers to a corpus in the build tree.
function(quill_add_fuzz_smoke_test target seeds)
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${target}_corpus)
  file(MAKE_DIRECTORY ${corpus})
  add_test(NAME ${target}_smoke
    COMMAND ${target} -max_total_time=4 -seed=1 -max_len=512 -print_final_stats=0 ${corpus} ${seeds})
  set_tests_properties(${target}_smoke PROPERTIES LABELS "fuzz" TIMEOUT 120)
endfunction()
