# Running Windows programs of a MinGW-w64 cross build on Linux, under Wine.
#
# A consumer cross-building for Windows configures with the toolchain file
# installed beside this one (lib/cmake/Quill/toolchain-mingw64.cmake: the
# x86_64-w64-mingw32 -posix compilers, as Quill itself is built):
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=<prefix>/lib/cmake/Quill/toolchain-mingw64.cmake \
#         -DCMAKE_PREFIX_PATH=<prefix>
#
# and calls quill_setup_wine() after find_package(Quill).
#
#   quill_setup_wine([DLL_DIRS <dir>...] [FIXTURE <name>] [NO_SERVER])
#     Writes <project build dir>/wine-run, which runs a Windows program under
#     Wine, quietly, in a private prefix of the build tree (wineprefix/, made
#     on first use; the cache variable QUILL_WINEPREFIX names another one),
#     with the Quill DLL folder, the MinGW run-time's folders and DLL_DIRS on
#     WINEPATH, and sets it as CMAKE_CROSSCOMPILING_EMULATOR in the caller's
#     scope: quill_discover_tests and ctest then run the programs defined
#     after the call under Wine. Unless NO_SERVER is given it also adds the
#     tests of quill_wine_server_tests (fixture FIXTURE, quill_wine by
#     default). Does nothing unless the build cross-compiles for Windows.
#
#   quill_wine_server_tests([FIXTURE <name>])
#     Adds the tests <name>_prefix (FIXTURES_SETUP <name>: makes the prefix
#     and starts one persistent wineserver for the ctest run) and
#     <name>_server_stop (FIXTURES_CLEANUP <name>: stops it), so that the
#     run's programs do not each pay Wine's start-up. quill_discover_tests
#     makes the cases it registers require the fixture; other tests get
#     `set_tests_properties(<test> PROPERTIES FIXTURES_REQUIRED <name>)`. The
#     fixture's name is in the global property QUILL_WINE_FIXTURE. A ctest run
#     inside another one's test that shares its prefix uses that run's
#     server and leaves it up. Called again in the same build tree, it adds
#     nothing: the first call's fixture serves every test.
#
#   quill_mingw_runtime_dlls(<var>)
#     The MinGW run-time DLLs (C++ library, GCC support, threads) the
#     compiler's programs load, full paths.
set(_QUILL_WINE_RUN_IN ${CMAKE_CURRENT_LIST_DIR}/wine-run.in CACHE INTERNAL "quill_setup_wine's template")
set(_QUILL_WINE_SERVER ${CMAKE_CURRENT_LIST_DIR}/wine-test-server.sh
    CACHE INTERNAL "quill_wine_server_tests' script")

function(quill_mingw_runtime_dlls var)
  set(dlls "")
  foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}")
      # The compiler does not know it; look where Debian installs it.
      string(REGEX REPLACE "-g\\+\\+(-posix)?$" "" triplet "${CMAKE_CXX_COMPILER}")
      get_filename_component(triplet "${triplet}" NAME)
      file(GLOB path /usr/${triplet}/lib/${dll} /usr/lib/gcc/${triplet}/*-posix/${dll}
                     /usr/lib/gcc/${triplet}/*/${dll})
      list(POP_FRONT path path)
    endif()
    if(path)
      file(REAL_PATH "${path}" path)
      list(APPEND dlls "${path}")
    endif()
  endforeach()
  set(${var} "${dlls}" PARENT_SCOPE)
endfunction()

function(quill_setup_wine)
  if(NOT (WIN32 AND CMAKE_CROSSCOMPILING))
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 0 arg "NO_SERVER" "FIXTURE" "DLL_DIRS")
  get_property(quill_dlls GLOBAL PROPERTY QUILL_RUNTIME_DIR)
  quill_mingw_runtime_dlls(runtime)
  set(dirs ${quill_dlls} ${arg_DLL_DIRS})
  foreach(dll IN LISTS runtime)
    get_filename_component(dir "${dll}" DIRECTORY)
    list(APPEND dirs "${dir}")
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  set(QUILL_WINEPATH "")
  foreach(dir IN LISTS dirs)
    string(REPLACE "/" "\\" dir "Z:${dir}")
    list(APPEND QUILL_WINEPATH "${dir}")
  endforeach()
  set(QUILL_WINEPREFIX ${PROJECT_BINARY_DIR}/wineprefix CACHE PATH "The Wine prefix of wine-run")
  configure_file(${_QUILL_WINE_RUN_IN} ${PROJECT_BINARY_DIR}/wine-run
                 @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                 GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/wine-run PARENT_SCOPE)
  if(NOT arg_NO_SERVER)
    if(arg_FIXTURE)
      quill_wine_server_tests(FIXTURE ${arg_FIXTURE})
    else()
      quill_wine_server_tests()
    endif()
  endif()
endfunction()

function(quill_wine_server_tests)
  if(NOT (WIN32 AND CMAKE_CROSSCOMPILING))
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "FIXTURE" "")
  if(NOT arg_FIXTURE)
    set(arg_FIXTURE quill_wine)
  endif()
  # Once per build tree: a second call (another directory's quill_setup_wine)
  # shares the first one's server.
  get_property(existing GLOBAL PROPERTY QUILL_WINE_FIXTURE)
  if(existing)
    return()
  endif()
  find_program(QUILL_SH sh REQUIRED)
  # Which run started the server, kept in this build tree.
  set(state ${PROJECT_BINARY_DIR}/${arg_FIXTURE}-server-owner)
  add_test(NAME ${arg_FIXTURE}_prefix COMMAND ${QUILL_SH} ${_QUILL_WINE_SERVER} start
           ${QUILL_WINEPREFIX} ${PROJECT_BINARY_DIR}/wine-run ${state})
  add_test(NAME ${arg_FIXTURE}_server_stop COMMAND ${QUILL_SH} ${_QUILL_WINE_SERVER} stop
           ${QUILL_WINEPREFIX} ${state})
  set_tests_properties(${arg_FIXTURE}_prefix PROPERTIES FIXTURES_SETUP ${arg_FIXTURE} TIMEOUT 300)
  set_tests_properties(${arg_FIXTURE}_server_stop PROPERTIES FIXTURES_CLEANUP ${arg_FIXTURE}
                       TIMEOUT 60)
  set_property(GLOBAL PROPERTY QUILL_WINE_FIXTURE ${arg_FIXTURE})
endfunction()
