# SPDX-License-Identifier: MIT
# The files a host developer builds against: the CMake package (target
# Velnor7::rtl, variable Velnor7_MODULE) and the pkg-config file (variable
# module). Both find the installed tree relative to themselves.
include(CMakePackageConfigHelpers)

install(EXPORT Velnor7Targets NAMESPACE Velnor7:: DESTINATION ${VELNOR_INSTALL_CMAKEDIR} COMPONENT dev)

set(VELNOR_MODULE_PATH ${VELNOR_INSTALL_MODULEDIR}/Velnor7.so)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/Velnor7Config.cmake.in
  ${PROJECT_BINARY_DIR}/Velnor7Config.cmake
  INSTALL_DESTINATION ${VELNOR_INSTALL_CMAKEDIR}
  PATH_VARS VELNOR_MODULE_PATH CMAKE_INSTALL_INCLUDEDIR)
# The runtime's SONAME changes with the major version, so only that must match.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/Velnor7ConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/Velnor7Config.cmake
              ${PROJECT_BINARY_DIR}/Velnor7ConfigVersion.cmake
  DESTINATION ${VELNOR_INSTALL_CMAKEDIR} COMPONENT dev)

set(pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH PC_PREFIX_FROM_PCDIR
  ${CMAKE_INSTALL_PREFIX}/${pkgconfig_dir} ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" PC_PREFIX_FROM_PCDIR "${PC_PREFIX_FROM_PCDIR}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/velnor7.pc.in ${PROJECT_BINARY_DIR}/velnor7.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/velnor7.pc DESTINATION ${pkgconfig_dir} COMPONENT dev)
