# Language level, warnings and visibility shared by every target of the project.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(PROJECT_IS_TOP_LEVEL AND NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

# Only what a library marks for export leaves it.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

# Warnings are errors in the project's own presets and CI; a project that
# embeds or packages Quill gets the warnings only.
option(QUILL_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
add_compile_options(
  $<$<COMPILE_LANGUAGE:C,CXX>:-Wall>
  $<$<COMPILE_LANGUAGE:C,CXX>:-Wextra>
  $<$<COMPILE_LANGUAGE:C,CXX>:-Wpedantic>
  # __FILE__ names sources relative to the project, so logs and approved
  # outputs do not depend on where the tree was checked out.
  -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)
if(QUILL_WARNINGS_AS_ERRORS)
  add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-Werror>)
endif()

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

# Windows programs built here run under Wine through <build>/wine-run; CTest
# and the tools use it as the cross-compiling emulator.
include(QuillWine)
quill_setup_wine(NO_SERVER)
