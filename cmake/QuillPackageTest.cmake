# Builds tests/package/consumer the ways a user of Quill would and runs its
# tests, in script mode (tests/package/CMakeLists.txt):
#   install           cmake --install of this build tree into WORK_DIR/prefix
#   find_package      the consumer against that prefix
#   add_subdirectory  the consumer with this source tree as a subproject
#   archives          cpack, then the consumer against each unpacked archive
#                     (and, on Linux, a program built through pkg-config)
# and the recipes the documentation gives, run with tools/run-recipe on
# examples/first_module, a project of a user's own:
#   readme_linux      the README's install of Quill, its first module and its
#                     pkg-config build, in that order
#   readme_windows    the README's Windows sequence, against the install above
#   ci_recipes        each pipeline of examples/ci, against the install above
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
#
# A Windows consumer of an installed package builds with the package's own
# toolchain file (<toolchain>, when given) and runs its cases with the
# persistent wineserver quill_setup_wine() adds: a discovered case requires
# its fixture, and the server tests pass.
function(consumer dir)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TOOLCHAIN" "")
  file(REMOVE_RECURSE ${dir})
  set(configure ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${dir} -G ${GENERATOR}
      -DCMAKE_BUILD_TYPE= ${arg_UNPARSED_ARGUMENTS})
  if(arg_TOOLCHAIN)
    list(APPEND configure -DCMAKE_TOOLCHAIN_FILE=${arg_TOOLCHAIN})
  elseif(TOOLCHAIN_FILE)
    list(APPEND configure -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE})
  endif()
  if(WINEPREFIX)
    list(APPEND configure -DQUILL_WINEPREFIX=${WINEPREFIX})
  endif()
  run(${configure})
  run(${CMAKE_COMMAND} --build ${dir})
  if(NOT TOOLCHAIN_FILE)
    run(${CMAKE_CTEST_COMMAND} --test-dir ${dir} --output-on-failure --no-tests=error)
    return()
  endif()
  execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${dir} --output-on-failure
                          --no-tests=error
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  message("${out}")
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "the consumer's tests failed (${code})")
  endif()
  foreach(test quill_wine_prefix quill_wine_server_stop)
    if(NOT out MATCHES "${test} [.]+ +Passed")
      message(FATAL_ERROR "the consumer's run has no passing ${test}")
    endif()
  endforeach()
  # One case alone brings the server with it.
  execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${dir} -N OUTPUT_VARIABLE listed)
  if(NOT listed MATCHES "#([0-9]+): (cxx20[.][^\n]*)")
    message(FATAL_ERROR "the consumer lists no discovered case:\n${listed}")
  endif()
  set(index ${CMAKE_MATCH_1})
  set(one ${CMAKE_MATCH_2})
  execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${dir} -I ${index},${index}
                  RESULT_VARIABLE code OUTPUT_VARIABLE alone ERROR_VARIABLE alone)
  if(NOT code EQUAL 0 OR NOT alone MATCHES "quill_wine_prefix")
    message(FATAL_ERROR "the discovered case '${one}' does not require the wineserver:\n${alone}")
  endif()
endfunction()

# The toolchain file installed under <root>, for a Windows build.
function(installed_toolchain var root)
  set(${var} "" PARENT_SCOPE)
  if(TOOLCHAIN_FILE)
    file(GLOB_RECURSE found ${root}/*/cmake/Quill/toolchain-mingw64.cmake)
    if(NOT found)
      message(FATAL_ERROR "no toolchain-mingw64.cmake in the package under ${root}")
    endif()
    list(POP_FRONT found found)
    set(${var} ${found} PARENT_SCOPE)
  endif()
endfunction()

# recipe(<recipe> <folder> <tools/run-recipe option>...): runs the recipe's
# commands in <folder>.
function(recipe name dir)
  message(STATUS "recipe ${name}")
  run(${PYTHON} ${QUILL_SOURCE_DIR}/tools/run-recipe ${name} --dir ${dir} ${ARGN})
endfunction()

# first_module(<folder>): a fresh copy of the example project.
function(first_module dir)
  file(REMOVE_RECURSE ${dir})
  file(COPY ${QUILL_SOURCE_DIR}/examples/first_module/ DESTINATION ${dir})
endfunction()

# junit_cases(<file>): a well-formed JUnit document of the example's four
# test cases.
function(junit_cases file)
  run(xmllint --noout ${file})
  file(READ ${file} text)
  string(REGEX MATCHALL "<testcase " cases "${text}")
  list(LENGTH cases count)
  if(NOT count EQUAL 4)
    message(FATAL_ERROR "${file}: ${count} test cases, not the example's 4")
  endif()
endfunction()

set(prefix ${WORK_DIR}/prefix)
set(readme ${QUILL_SOURCE_DIR}/README.md)
if(PACKAGE_TEST STREQUAL "readme_linux")
  # The deps are there when the tests run; the install goes into the work
  # folder instead of /opt/quill.
  set(readme_prefix ${WORK_DIR}/readme/prefix)
  file(REMOVE_RECURSE ${WORK_DIR}/readme)
  recipe("${readme}#install-linux" ${QUILL_SOURCE_DIR} --skip tools/install-deps
         --replace build/release ${WORK_DIR}/readme/release --replace /opt/quill ${readme_prefix})
  first_module(${WORK_DIR}/readme/first_module)
  recipe("${readme}#first-module" ${WORK_DIR}/readme/first_module
         --replace /opt/quill ${readme_prefix}
         --replace "ctest --test-dir build" "ctest --test-dir build --no-tests=error")
  # What the README says the module prints.
  execute_process(COMMAND ${WORK_DIR}/readme/first_module/build/my_tests
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code)
  if(NOT code EQUAL 0 OR NOT out MATCHES "Running 4 test cases\\.\\.\\."
     OR NOT err MATCHES "\\*\\*\\* No errors detected")
    message(FATAL_ERROR "my_tests: exit code ${code}, not what the README shows:\n${out}${err}")
  endif()
  first_module(${WORK_DIR}/readme/pkg_config)
  recipe("${readme}#pkg-config" ${WORK_DIR}/readme/pkg_config --replace /opt/quill ${readme_prefix})
  # Without the rpath, the README says, the program does not start; with
  # LD_LIBRARY_PATH it does.
  set(ENV{PKG_CONFIG_PATH} ${readme_prefix}/lib/pkgconfig)
  execute_process(COMMAND pkg-config --cflags --libs quill_unit_test_framework
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(program ${WORK_DIR}/readme/pkg_config/without_rpath)
  run(${CXX_COMPILER} ${WORK_DIR}/readme/pkg_config/my_tests.cpp ${flags} -o ${program})
  # (Unless the system's folders hold a Quill of their own, from a package.)
  execute_process(COMMAND ldconfig -p OUTPUT_VARIABLE system_libraries)
  if(NOT system_libraries MATCHES "libquill_unit_test_framework")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${program}
                    ERROR_VARIABLE err RESULT_VARIABLE code)
    if(NOT code EQUAL 127 OR NOT err MATCHES "error while loading shared libraries")
      message(FATAL_ERROR "without an rpath: exit code ${code}, ${err}")
    endif()
  endif()
  run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${readme_prefix}/lib ${program})
elseif(PACKAGE_TEST STREQUAL "readme_windows")
  # The toolchain file the package installs when it has one, else the tree's.
  set(toolchain ${prefix}/lib/cmake/Quill/toolchain-mingw64.cmake)
  if(NOT EXISTS ${toolchain})
    set(toolchain ${TOOLCHAIN_FILE})
  endif()
  set(project ${WORK_DIR}/readme_windows/my_project)
  first_module(${project})
  recipe("${readme}#windows" ${project} --skip "cmake --preset" --skip "cmake --build --preset"
         --skip "cmake --install" --skip "cd my_project"
         --replace /opt/quill-windows/lib/cmake/Quill/toolchain-mingw64.cmake ${toolchain}
         --replace /opt/quill-windows ${prefix}
         --replace "ctest --test-dir build-windows" "ctest --test-dir build-windows --no-tests=error"
         --replace "CMAKE_PREFIX_PATH=${prefix}"
                   "CMAKE_PREFIX_PATH=${prefix} -DQUILL_WINEPREFIX=${WINEPREFIX}")
elseif(PACKAGE_TEST STREQUAL "ci_recipes")
  foreach(pipeline Jenkinsfile gitlab-ci.yml azure-pipelines.yml)
    set(project ${WORK_DIR}/ci/${pipeline})
    first_module(${project})
    recipe(${QUILL_SOURCE_DIR}/examples/ci/${pipeline} ${project} --set QUILL_PREFIX=${prefix}
           --set TEST_MODULE=my_tests --expect junit.xml)
    junit_cases(${project}/junit.xml)
  endforeach()
  set(project ${WORK_DIR}/ci/ctest)
  first_module(${project})
  recipe(${QUILL_SOURCE_DIR}/examples/ci/ctest.sh ${project} --set QUILL_PREFIX=${prefix}
         --expect build/junit.xml)
  junit_cases(${project}/build/junit.xml)
  # ctest.cmake says what the example's CMakeLists.txt does.
  file(STRINGS ${QUILL_SOURCE_DIR}/examples/ci/ctest.cmake fragment REGEX "^[^#]")
  file(READ ${QUILL_SOURCE_DIR}/examples/first_module/CMakeLists.txt project_text)
  foreach(line IN LISTS fragment)
    string(FIND "${project_text}" "${line}\n" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "examples/ci/ctest.cmake: not in examples/first_module: ${line}")
    endif()
  endforeach()
elseif(PACKAGE_TEST STREQUAL "install")
  file(REMOVE_RECURSE ${prefix})
  run(${CMAKE_COMMAND} --install ${QUILL_BUILD_DIR} --prefix ${prefix})
elseif(PACKAGE_TEST STREQUAL "find_package")
  installed_toolchain(toolchain ${prefix})
  consumer(${WORK_DIR}/find_package -DCMAKE_PREFIX_PATH=${prefix} TOOLCHAIN ${toolchain})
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
    installed_toolchain(toolchain ${root})
    consumer(${out}/consumer/${name} -DCMAKE_PREFIX_PATH=${root} TOOLCHAIN ${toolchain})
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
