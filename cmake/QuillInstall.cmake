# cmake --install: headers, the five libraries and a package configuration,
# so that another project does find_package(Quill CONFIG REQUIRED) and links
# Quill::unit_test_framework, Quill::prg_exec_monitor, Quill::filesystem,
# Quill::fiber and Quill::context.
include(CMakePackageConfigHelpers)

set(QUILL_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Quill)
set(_quill_targets quill_unit_test_framework quill_prg_exec_monitor quill_fiber quill_context)
if(TARGET quill_filesystem)
  list(APPEND _quill_targets quill_filesystem)
endif()

install(TARGETS ${_quill_targets} EXPORT QuillTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT QuillTargets NAMESPACE Quill:: DESTINATION ${QUILL_INSTALL_CMAKEDIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/QuillConfig.cmake.in
  ${PROJECT_BINARY_DIR}/QuillConfig.cmake INSTALL_DESTINATION ${QUILL_INSTALL_CMAKEDIR}
  PATH_VARS CMAKE_INSTALL_BINDIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QuillConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/QuillConfig.cmake ${PROJECT_BINARY_DIR}/QuillConfigVersion.cmake
  DESTINATION ${QUILL_INSTALL_CMAKEDIR})
# quill_discover_tests() and quill_setup_wine() for projects that use the
# package, with the persistent wineserver of the test runs under Wine and the
# MinGW-w64 toolchain file of the Windows cross build.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/QuillDiscoverTests.cmake
              ${CMAKE_CURRENT_LIST_DIR}/QuillDiscoverTestsScript.cmake
              ${CMAKE_CURRENT_LIST_DIR}/QuillWine.cmake
              ${CMAKE_CURRENT_LIST_DIR}/wine-run.in
              ${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw64.cmake
  DESTINATION ${QUILL_INSTALL_CMAKEDIR})
install(PROGRAMS ${CMAKE_CURRENT_LIST_DIR}/wine-test-server.sh
  DESTINATION ${QUILL_INSTALL_CMAKEDIR})

# The MinGW run-time the DLLs load goes beside them, so that the installed
# tree (and its archive) runs on a Windows machine without MinGW.
if(WIN32 AND MINGW)
  quill_mingw_runtime_dlls(_quill_runtime_dlls)
  install(FILES ${_quill_runtime_dlls} DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

include(QuillPkgConfig)
quill_install_pkg_config(quill_context "Machine-level context switch")
quill_install_pkg_config(quill_fiber "Cooperative user-mode threads" REQUIRES quill_context)
quill_install_pkg_config(quill_prg_exec_monitor "A program's main run under the execution monitor")
quill_install_pkg_config(quill_unit_test_framework "Unit test framework")
if(TARGET quill_filesystem)
  quill_install_pkg_config(quill_filesystem "Paths, file operations and directory iteration")
endif()

include(QuillPackaging)
