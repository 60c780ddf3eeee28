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
  ${CMAKE_BINARY_DIR}/QuillConfig.cmake INSTALL_DESTINATION ${QUILL_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/QuillConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/QuillConfig.cmake ${CMAKE_BINARY_DIR}/QuillConfigVersion.cmake
  DESTINATION ${QUILL_INSTALL_CMAKEDIR})
# quill_discover_tests() for projects that use the package.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/QuillDiscoverTests.cmake
              ${CMAKE_CURRENT_LIST_DIR}/QuillDiscoverTestsScript.cmake
  DESTINATION ${QUILL_INSTALL_CMAKEDIR})
