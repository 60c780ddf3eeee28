# quill_add_library(<target> AREA <area> EXPORT_NAME <name> DEFINE <macro> [STATIC])
#
# One deliverable: the sources of src/<area> (C++, C and assembly), of which
# the files under platform/win32 build only for Windows and those under
# platform/posix only elsewhere (assembly per ABI goes there too). The library defines <macro> while it compiles
# so that its declarations export. New source files are picked up when the
# build tree is next configured (CONFIGURE_DEPENDS).
#
# quill_area_sources(<variable> <area>)
#   The sources of src/<area> for this platform, as above.
#
# quill_add_object_library(<target> AREA <area> DEFINE <macro>)
#   The sources of src/<area> compiled once (position independent) for the
#   deliverables that hold them: each adds $<TARGET_OBJECTS:<target>>.
function(quill_area_sources variable area)
  set(dir ${PROJECT_SOURCE_DIR}/src/${area})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${dir}/*.cpp ${dir}/*.c ${dir}/*.S ${dir}/*.asm)
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "/platform/posix/")
  else()
    list(FILTER sources EXCLUDE REGEX "/platform/win32/")
  endif()
  set(${variable} ${sources} PARENT_SCOPE)
endfunction()

function(quill_add_object_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "AREA;DEFINE" "")
  quill_area_sources(sources ${arg_AREA})
  add_library(${target} OBJECT ${sources})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_definitions(${target} PRIVATE ${arg_DEFINE})
  target_include_directories(${target}
    PRIVATE ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)
endfunction()

function(quill_add_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "STATIC" "AREA;EXPORT_NAME;DEFINE" "")
  quill_area_sources(sources ${arg_AREA})

  if(arg_STATIC)
    add_library(${target} STATIC ${sources})
  else()
    add_library(${target} SHARED ${sources})
  endif()
  add_library(Quill::${arg_EXPORT_NAME} ALIAS ${target})
  set_target_properties(${target} PROPERTIES
    EXPORT_NAME ${arg_EXPORT_NAME}
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
  target_compile_definitions(${target} PRIVATE ${arg_DEFINE})
  # The library builds as C++20 (CMAKE_CXX_STANDARD); its headers ask only
  # C++17 of the projects that use them.
  target_compile_features(${target} INTERFACE cxx_std_17)
  target_include_directories(${target}
    PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
           $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
    PRIVATE ${PROJECT_SOURCE_DIR}/src)
  # clang leaves the sanitizer run-time out of shared libraries: the program
  # that loads them provides it.
  if(NOT WIN32 AND NOT (QUILL_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()
