# Install rules: headers, the library, the exported target qv::qv with its
# package files, and qv.pc.

set(QV_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/qv)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/qv
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h")
install(TARGETS qv EXPORT qvTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT qvTargets NAMESPACE qv:: DESTINATION ${QV_CMAKE_DIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/qvConfig.cmake.in
  ${PROJECT_BINARY_DIR}/qvConfig.cmake
  INSTALL_DESTINATION ${QV_CMAKE_DIR})
# 0.x releases may break the interface with every minor version.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/qvConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/qvConfig.cmake ${PROJECT_BINARY_DIR}/qvConfigVersion.cmake
  DESTINATION ${QV_CMAKE_DIR})

# qv.pc: the pkg-config modules as Requires, the rest as plain flags.
list(JOIN QV_PKG_MODULE_NAMES " " QV_PC_REQUIRES)
set(QV_PC_REQUIRES "fmt zlib ${QV_PC_REQUIRES}")
set(QV_PC_LIBS "${CMAKE_THREAD_LIBS_INIT}")
foreach(lib IN LISTS CMAKE_DL_LIBS)
  string(APPEND QV_PC_LIBS " -l${lib}")
endforeach()
string(STRIP "${QV_PC_LIBS}" QV_PC_LIBS)
configure_file(${CMAKE_CURRENT_LIST_DIR}/qv.pc.in ${PROJECT_BINARY_DIR}/qv.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/qv.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
