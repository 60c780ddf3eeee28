# pkg-config files for the installed libraries, for builds without CMake:
#   c++ my_tests.cpp $(pkg-config --cflags --libs quill_unit_test_framework)
# They locate the prefix from their own folder, so an unpacked archive works
# wherever it lies.
function(quill_install_pkg_config target description)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "REQUIRES")
  # From <libdir>/pkgconfig back up to the prefix.
  string(REGEX REPLACE "[^/]+" ".." up "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
  list(JOIN arg_REQUIRES " " requires)
  set(file ${PROJECT_BINARY_DIR}/pkgconfig/${target}.pc)
  file(WRITE ${file}
    "prefix=\${pcfiledir}/${up}\n"
    "includedir=\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}\n"
    "libdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}\n"
    "\n"
    "Name: ${target}\n"
    "Description: ${description}\n"
    "Version: ${PROJECT_VERSION}\n"
    "Requires: ${requires}\n"
    "Cflags: -I\${includedir}\n"
    "Libs: -L\${libdir} -l${target}\n")
  install(FILES ${file} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()
