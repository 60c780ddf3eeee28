# Builds tests/package/consumer the ways a user of Quill would and runs its
# tests, in script mode (tests/package/CMakeLists.txt):
#   install           cmake --install of this build tree into WORK_DIR/prefix
#   find_package      the consumer against that prefix
#   add_subdirectory  the consumer with this source tree as a subproject
#   archives          cpack, then the consumer against each unpacked archive
#                     (and, on Linux, a program built through pkg-config)
cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    list(JOIN ARGN " " text)
    message(FATAL_ERROR "failed (${code}): ${text}")
  endif()
endfunction()

# consumer(<build dir> <cmake option>...): configure, build, ctest. No build
# type: no optimisation and no debug information, the quickest build of the
# subproject.
function(consumer dir)
  file(REMOVE_RECURSE ${dir})
  set(configure ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${dir} -G ${GENERATOR}
      -DCMAKE_BUILD_TYPE= ${ARGN})
  if(TOOLCHAIN_FILE)
    list(APPEND configure -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE})
  endif()
  if(WINEPREFIX)
    list(APPEND configure -DQUILL_WINEPREFIX=${WINEPREFIX})
  endif()
  run(${configure})
  run(${CMAKE_COMMAND} --build ${dir})
  run(${CMAKE_CTEST_COMMAND} --test-dir ${dir} --output-on-failure --no-tests=error)
endfunction()

set(prefix ${WORK_DIR}/prefix)
if(PACKAGE_TEST STREQUAL "install")
  file(REMOVE_RECURSE ${prefix})
  run(${CMAKE_COMMAND} --install ${QUILL_BUILD_DIR} --prefix ${prefix})
elseif(PACKAGE_TEST STREQUAL "find_package")
  consumer(${WORK_DIR}/find_package -DCMAKE_PREFIX_PATH=${prefix})
elseif(PACKAGE_TEST STREQUAL "add_subdirectory")
  consumer(${WORK_DIR}/add_subdirectory -DQUILL_CONSUMER_ROUTE=add_subdirectory
           -DQUILL_SOURCE_DIR=${QUILL_SOURCE_DIR})
elseif(PACKAGE_TEST STREQUAL "archives")
  set(out ${WORK_DIR}/archives)
  file(REMOVE_RECURSE ${out})
  run(${CPACK_COMMAND} --config ${QUILL_BUILD_DIR}/CPackConfig.cmake -B ${out})
  file(GLOB archives ${out}/*.tar.gz ${out}/*.zip ${out}/*.deb)
  if(NOT archives)
    message(FATAL_ERROR "cpack made no archive in ${out}")
  endif()
  foreach(archive IN LISTS archives)
    get_filename_component(name ${archive} NAME)
    set(unpacked ${out}/unpacked/${name})
    file(MAKE_DIRECTORY ${unpacked})
    if(name MATCHES "\\.deb$")
      run(dpkg-deb -x ${archive} ${unpacked})
      set(root ${unpacked}/usr)
    else()
      run(${CMAKE_COMMAND} -E chdir ${unpacked} ${CMAKE_COMMAND} -E tar xf ${archive})
      file(GLOB root ${unpacked}/*)
    endif()
    message(STATUS "${name}: consumer against ${root}")
    consumer(${out}/consumer/${name} -DCMAKE_PREFIX_PATH=${root})
    if(NOT TOOLCHAIN_FILE)
      # Without CMake: the compiler's default standard and pkg-config.
      set(ENV{PKG_CONFIG_PATH} ${root}/lib/pkgconfig)
      execute_process(COMMAND pkg-config --cflags --libs quill_fiber quill_unit_test_framework
                      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE code)
      if(NOT code EQUAL 0)
        message(FATAL_ERROR "pkg-config does not know the Quill libraries of ${name}")
      endif()
      separate_arguments(flags UNIX_COMMAND "${flags}")
      set(program ${out}/consumer/${name}/pkg_config_consumer)
      run(${CXX_COMPILER} ${CONSUMER_DIR}/pkg_config_consumer.cpp ${flags} -Wl,-rpath,${root}/lib
          -o ${program})
      run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${root}/lib ${program})
    endif()
  endforeach()
else()
  message(FATAL_ERROR "PACKAGE_TEST: unknown test '${PACKAGE_TEST}'")
endif()
