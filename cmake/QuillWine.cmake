# Running Windows programs of a MinGW-w64 cross build on Linux, under Wine.
#
#   quill_setup_wine([DLL_DIRS <dir>...])
#     Writes <project build dir>/wine-run, which runs a Windows program under
#     Wine, quietly, in a private prefix of the build tree (wineprefix/, made
#     on first use; the cache variable QUILL_WINEPREFIX names another one),
#     with the Quill DLL folder, the MinGW run-time's folders and DLL_DIRS on
#     WINEPATH, and sets it as CMAKE_CROSSCOMPILING_EMULATOR in the caller's
#     scope: quill_discover_tests and ctest then run the programs defined
#     after the call under Wine. Does nothing unless the build cross-compiles
#     for Windows.
#
#   quill_mingw_runtime_dlls(<var>)
#     The MinGW run-time DLLs (C++ library, GCC support, threads) the
#     compiler's programs load, full paths.
set(_QUILL_WINE_RUN_IN ${CMAKE_CURRENT_LIST_DIR}/wine-run.in CACHE INTERNAL "quill_setup_wine's template")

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
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "DLL_DIRS")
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
endfunction()
