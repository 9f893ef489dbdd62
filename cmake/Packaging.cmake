# The Debian package (make package): the installed tree as cmake --install lays it out,
# plus the listing, the copyright file and the changelog that Debian policy asks for.
# The maintainer address is a placeholder in a domain reserved for examples.

set(_pkg ${PROJECT_SOURCE_DIR}/packaging)
install(FILES ${_pkg}/org.example.brenmoor.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${_pkg}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# A native package keeps its changelog as changelog.gz, compressed reproducibly.
set(_changelog_gz ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${_changelog_gz}
    COMMAND gzip -9nc ${_pkg}/changelog > ${_changelog_gz}
    DEPENDS ${_pkg}/changelog
    VERBATIM)
add_custom_target(brenmoor_changelog ALL DEPENDS ${_changelog_gz})
install(FILES ${_changelog_gz} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brenmoor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Brenmoor developers <maintainers@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "makes an InterBase database file known to the database engine")
set(CPACK_PACKAGE_DESCRIPTION "Brenmoor registers the .gdb file type with the desktop and, opened on such \
a file, adds a persistent alias for it to the database engine's configuration.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Loaded or run rather than linked, so dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wine, qt6-wayland, shared-mime-info, desktop-file-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "sound-theme-freedesktop")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
