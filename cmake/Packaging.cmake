# Debian package of the desktop program, its batch command, help pages, desktop entry and icon.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "tessavar")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tessavar")
set(CPACK_PACKAGE_CONTACT "Tessavar maintainers <tessavar@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Design calculation of small permanent-magnet brushed DC motors")
set(CPACK_PACKAGE_DESCRIPTION
    "Tessavar checks the rated data, magnet properties and dimensions of a small permanent-magnet\n"
    "brushed DC motor, finds the magnet working point, designs the armature winding and computes\n"
    "the no-load, starting and rated performance with a design calculation sheet (Chinese interface).")
set(CPACK_DEBIAN_PACKAGE_SECTION "science")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, qt6-translations-l10n")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
include(CPack)
