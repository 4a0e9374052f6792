# SPDX-License-Identifier: MIT
# The Debian packages (make package), one per install component, as Debian
# splits a library:
#   libvelnor-rtlN  the shared runtime libvelnor_rtl.so.N, N the major version
#                   (component runtime)
#   velnor7         the module, velnor-host, the demo, the schemas, the man
#                   page and the shell completion (component station)
#   velnor7-dev     the headers, the CMake package and the pkg-config file
#                   (component dev)
# Their dependencies on Qt, SQLite, libpq and the C++ runtime come from
# dpkg-shlibdeps; on each other, from the components' dependencies, at this
# very version. A host built elsewhere against velnor7-dev gets its
# dependency on libvelnor-rtlN from the runtime's symbols file.
set(runtime_package libvelnor-rtl${PROJECT_VERSION_MAJOR})
set(packages ${runtime_package} velnor7 velnor7-dev)
set(components runtime station dev)

# Each package's copyright file and the changelog of a native package,
# compressed as Debian wants it (gzip -9n: no name, no time stamp).
set(changelog ${PROJECT_BINARY_DIR}/changelog)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${changelog} @ONLY)
add_custom_command(OUTPUT ${changelog}.gz
  COMMAND gzip -9nkf ${changelog}
  DEPENDS ${changelog})
add_custom_target(velnor-changelog ALL DEPENDS ${changelog}.gz)
foreach(package component IN ZIP_LISTS packages components)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${changelog}.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()

# The runtime's symbols: every symbol it exports, since the version that
# first had it (cmake/symbols, checked against the built library by the
# suite).
set(symbols ${PROJECT_BINARY_DIR}/debian/symbols)
configure_file(${CMAKE_CURRENT_LIST_DIR}/symbols ${symbols} COPYONLY)

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${components})
set(CPACK_PACKAGE_NAME velnor7)
set(CPACK_PACKAGE_VENDOR "Velnor7 maintainers")
set(CPACK_PACKAGE_CONTACT "Velnor7 maintainers <velnor7@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE velnor7)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# dpkg-shlibdeps finds the runtime where the build made it; the dependency on
# its package comes from the components' dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/rtl)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${runtime_package})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "shared runtime of the Velnor7 discount and bonus module
The runtime that a cash-desk host and the Velnor7 module share: the Variant,
the money type, the date and time functions, the number and text
conversions and the exceptions they pass between them.")
# A shared library in the loader's path: the ldconfig trigger, and the
# symbols and shlibs files for the dependencies of what links it. CPack
# itself adds a postinst and a postrm that run ldconfig (lintian-overrides
# says why lintian may let them be). Only the runtime has a SONAME with a
# version, so only it gets shlibs.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/triggers ${symbols})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${runtime_package} COMPONENT runtime)

set(CPACK_DEBIAN_STATION_PACKAGE_NAME velnor7)
set(CPACK_DEBIAN_STATION_PACKAGE_SECTION misc)
set(CPACK_COMPONENT_STATION_DEPENDS runtime)
set(CPACK_COMPONENT_STATION_DESCRIPTION "discount and bonus module for fuel station cash desks
Velnor7 is the discount and bonus engine of a fuel station's cash-desk
software: the module Velnor7.so that a cash-desk host opens with dlopen,
the station host velnor-host, a demo station, the station database schemas
and the scripts that join stations to an office.")
# The dialogs speak Russian with Qt's own translations.
set(CPACK_DEBIAN_STATION_PACKAGE_RECOMMENDS qt6-translations-l10n)
# /var/log/velnor7, where velnor-host logs when it runs from /usr/bin.
set(CPACK_DEBIAN_STATION_PACKAGE_CONTROL_EXTRA
  ${CMAKE_CURRENT_LIST_DIR}/postinst ${CMAKE_CURRENT_LIST_DIR}/postrm)

set(CPACK_DEBIAN_DEV_PACKAGE_NAME velnor7-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_SHLIBDEPS OFF)
set(CPACK_COMPONENT_DEV_DEPENDS runtime station)
set(CPACK_COMPONENT_DEV_DESCRIPTION "Velnor7 host headers, CMake package and pkg-config file
What a cash-desk host is built against to load the Velnor7 module: the
headers of the runtime and of the module's exports, the CMake package
Velnor7 (target Velnor7::rtl, variable Velnor7_MODULE) and the pkg-config
file velnor7.")
# Releases before 1.1.0 carried the headers in velnor7.
set(CPACK_DEBIAN_DEV_PACKAGE_BREAKS "velnor7 (<< 1.1.0)")
set(CPACK_DEBIAN_DEV_PACKAGE_REPLACES "velnor7 (<< 1.1.0)")
include(CPack)
