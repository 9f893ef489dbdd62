# The Debian package (make package): the installed tree as cmake --install lays it out
# (the desktop's files and the listing come from data/), plus the manual page, the copyright
# file and the changelog that Debian policy asks for. The maintainer address is a
# placeholder in a domain reserved for examples.

set(_pkg ${PROJECT_SOURCE_DIR}/packaging)
# Debian's documentation folder is named after the package, not the project.
set(_docdir ${CMAKE_INSTALL_DATADIR}/doc/brenmoor)
install(FILES ${_pkg}/copyright DESTINATION ${_docdir})

# The changelog and the manual page are compressed reproducibly (no name, no time stamp).
function(_brenmoor_install_gzipped source destination)
    get_filename_component(name ${source} NAME)
    set(gz ${CMAKE_CURRENT_BINARY_DIR}/packaging/${name}.gz)
    add_custom_command(OUTPUT ${gz}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging
        COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" gzip ${source} ${gz}
        DEPENDS ${source}
        VERBATIM)
    add_custom_target(brenmoor_${name}_gz ALL DEPENDS ${gz})
    install(FILES ${gz} DESTINATION ${destination})
endfunction()
# A native package keeps its changelog as changelog.gz.
_brenmoor_install_gzipped(${_pkg}/changelog ${_docdir})
_brenmoor_install_gzipped(${_pkg}/brenmoor.1 ${CMAKE_INSTALL_MANDIR}/man1)
_brenmoor_install_gzipped(${_pkg}/brenmoor-aliases.1 ${CMAKE_INSTALL_MANDIR}/man1)
# Completion of the alias names, where Debian's bash-completion loads it on demand.
install(FILES ${_pkg}/brenmoor-aliases.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME brenmoor-aliases)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brenmoor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Brenmoor developers <maintainers@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "makes an InterBase database file known to the database engine")
set(CPACK_PACKAGE_DESCRIPTION "Brenmoor registers the .gdb file type with the desktop and, opened on
such a file, adds a persistent alias for it to the database engine's
configuration.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Loaded or run rather than linked, so dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wine, qt6-wayland, shared-mime-info, desktop-file-utils, gtk-update-icon-cache")
# The event sounds: libcanberra is loaded with the first beep and the theme holds the sounds.
# Recommended, not required: without them the bell rings instead. (GIO, which reads the
# desktop's setting, is in libglib2.0-0, which Qt itself depends on.)
# brenmoor-aliases test opens an alias's database through Qt's Firebird driver, which needs the
# Firebird client; only that command uses them, so they are recommended. A local database file
# needs Firebird's embedded engine as well, which is suggested: aliases may name a server instead.
# The engine is the one of the client's series: Firebird 4.0 on Debian 13, 3.0 on 12, which has
# no 4.0. One package serves both: the first alternative a release has is the right one there,
# also for a package built on 12 and installed on 13.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libcanberra0, sound-theme-freedesktop, libqt6sql6-ibase, libfbclient2")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "firebird4.0-server-core | firebird3.0-server-core")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Folders as Debian wants them whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)

# What the package holds, built without the tests: make package builds this, then runs cpack.
add_custom_target(brenmoor_package_files DEPENDS brenmoor brenmoor-aliases brenmoor_changelog_gz brenmoor_brenmoor.1_gz
                                                 brenmoor_brenmoor-aliases.1_gz)
