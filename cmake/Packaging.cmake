# Debian package of the desktop program, its batch command, help pages, desktop entry and icon.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "tessavar")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tessavar")
# The address the README names as the project's contact; a packager sets their own with
# -DTESSAVAR_MAINTAINER="Name <address>".
set(TESSAVAR_MAINTAINER "Tessavar developers <maintainers@tessavar.org>" CACHE STRING
    "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${TESSAVAR_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TESSAVAR_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "design calculation of small permanent-magnet brushed DC motors")
# One string: CPack writes each line with one leading space and an empty line as " .".
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Tessavar checks the rated data, magnet properties and dimensions of a small\n"
  "permanent-magnet brushed DC motor, finds the magnet working point, designs the\n"
  "armature winding and computes the no-load, starting and rated performance with\n"
  "a commutation check, and writes the design calculation sheet.\n"
  "\n"
  "Around it: the performance at a chosen torque, the working-characteristic\n"
  "chart, and a small database of saved designs. The interface is Chinese.\n"
  "\n"
  "The package also holds tessavar-calc, the same calculation without windows for\n"
  "scripts and design sweeps.")
set(CPACK_DEBIAN_PACKAGE_SECTION "science")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, qt6-translations-l10n")
# The Python package is built for the Python it was configured with.
if(TARGET tessavar_python_core)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS
         ", python3 (>= ${TESSAVAR_PYTHON_VERSION}), python3 (<< ${TESSAVAR_PYTHON_NEXT_VERSION})")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
# Programs without their debugging symbols, as Debian ships them.
set(CPACK_STRIP_FILES ON)

# The copyright notice and the compressed changelog every Debian package carries.
set(TESSAVAR_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/tessavar)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND sh -c "gzip -9 -n -c \"$1\" > \"$2\"" gzip ${PROJECT_SOURCE_DIR}/packaging/changelog
          ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${TESSAVAR_DOC_DIR})
# Files and folders in the package owned by root, with the usual modes.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
