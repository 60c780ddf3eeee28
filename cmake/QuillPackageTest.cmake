# Installs the build tree into a private prefix, builds tests/package against
# it with find_package(Quill) and runs the result.
set(work ${QUILL_BUILD_DIR}/package-test)
set(prefix ${work}/prefix)
file(REMOVE_RECURSE ${work})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    list(JOIN ARGN " " text)
    message(FATAL_ERROR "failed (${code}): ${text}")
  endif()
endfunction()

run(${CMAKE_COMMAND} --install ${QUILL_BUILD_DIR} --prefix ${prefix})
set(configure ${CMAKE_COMMAND} -S ${QUILL_SOURCE_DIR}/tests/package -B ${work}/build -G Ninja
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release)
if(QUILL_TOOLCHAIN_FILE)
  list(APPEND configure -DCMAKE_TOOLCHAIN_FILE=${QUILL_TOOLCHAIN_FILE})
endif()
run(${configure})
run(${CMAKE_COMMAND} --build ${work}/build)

# Windows finds DLLs beside the program: copy the installed ones there.
file(GLOB dlls ${prefix}/bin/*.dll)
if(dlls)
  file(COPY ${dlls} DESTINATION ${work}/build)
endif()
file(GLOB program ${work}/build/quill_package_consumer ${work}/build/quill_package_consumer.exe)
run(${QUILL_EMULATOR} ${program})
