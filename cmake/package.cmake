# SPDX-License-Identifier: MIT
# The Debian package (make package): velnor7_<version>_<arch>.deb with the
# install layout under /usr. Its runtime dependencies (Qt 6 widgets, SQLite,
# the C++ runtime) come from dpkg-shlibdeps over the packaged binaries.

# Debian's copyright file and the changelog of a native package, compressed
# as Debian wants it (gzip -9n: no name, no time stamp).
set(changelog ${PROJECT_BINARY_DIR}/changelog)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${changelog} @ONLY)
add_custom_command(OUTPUT ${changelog}.gz
  COMMAND gzip -9nkf ${changelog}
  DEPENDS ${changelog})
add_custom_target(velnor-changelog ALL DEPENDS ${changelog}.gz)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${changelog}.gz
  DESTINATION ${VELNOR_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velnor7)
set(CPACK_PACKAGE_VENDOR "Velnor7 maintainers")
set(CPACK_PACKAGE_CONTACT "Velnor7 maintainers <velnor7@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "discount and bonus module for fuel station cash desks")
set(CPACK_PACKAGE_DESCRIPTION
  "Velnor7 is the discount and bonus engine of a fuel station's cash-desk
software: the module Velnor7.so that a cash-desk host opens with dlopen,
the shared runtime libvelnor_rtl, the host headers with CMake and pkg-config
files, the station host velnor-host and a demo station.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The runtime is in the package itself; dpkg-shlibdeps finds it there.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
  ${CMAKE_INSTALL_LIBDIR} ${VELNOR_INSTALL_MODULEDIR})
# A shared library in the loader's path: a shlibs file and the ldconfig
# trigger.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The dialogs speak Russian with Qt's own translations.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
include(CPack)
