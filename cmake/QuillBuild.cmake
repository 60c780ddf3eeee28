# Language level, warnings and visibility shared by every target of the project.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

# Only what a library marks for export leaves it.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

add_compile_options(
  $<$<COMPILE_LANGUAGE:C,CXX>:-Wall>
  $<$<COMPILE_LANGUAGE:C,CXX>:-Wextra>
  $<$<COMPILE_LANGUAGE:C,CXX>:-Wpedantic>
  $<$<COMPILE_LANGUAGE:C,CXX>:-Werror>
  # __FILE__ names sources relative to the project, so logs and approved
  # outputs do not depend on where the tree was checked out.
  -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)

if(WIN32)
  # The Windows interfaces we call exist from Windows 7 on.
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
endif()

# Sanitizer builds: QUILL_SANITIZE=address,undefined or thread.
set(QUILL_SANITIZE "" CACHE STRING "Sanitizers to build with (address,undefined or thread)")
if(QUILL_SANITIZE)
  add_compile_options(-fsanitize=${QUILL_SANITIZE} -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${QUILL_SANITIZE})
endif()

# Windows programs built here run under Wine through build/wine-run; CTest
# and the tools use it as the cross-compiling emulator.
if(WIN32 AND CMAKE_CROSSCOMPILING)
  set(QUILL_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  set(_quill_dll_dirs "")
  foreach(dll libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE _path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${_path}")
      # The compiler does not know it; look where Debian installs it.
      file(GLOB _path /usr/${QUILL_MINGW_PREFIX}/lib/${dll} /usr/lib/gcc/${QUILL_MINGW_PREFIX}/*/${dll})
      list(GET _path 0 _path)
    endif()
    get_filename_component(_dir "${_path}" DIRECTORY)
    file(REAL_PATH "${_dir}" _dir)
    string(REPLACE "/" "\\" _windir "Z:${_dir}")
    list(APPEND _quill_dll_dirs "${_windir}")
  endforeach()
  list(REMOVE_DUPLICATES _quill_dll_dirs)
  set(QUILL_WINEPATH "${_quill_dll_dirs}")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run
                 @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                 GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
endif()
