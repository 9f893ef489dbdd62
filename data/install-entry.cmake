# Run by cmake --install: fills in the desktop entry for the program as installed under the
# prefix chosen now (make install PREFIX=..., cmake --install --prefix, the package's /usr),
# installs it, and rebuilds the desktop's caches under the prefix unless staging into
# DESTDIR for a package (whose system rebuilds them). Runs at the top of the install script,
# so that the entry joins the install manifest.
include(${CMAKE_CURRENT_LIST_DIR}/desktop-entry.cmake)

foreach(var BRENMOOR_BINDIR BRENMOOR_DATADIR)
    if(NOT IS_ABSOLUTE "${${var}}")
        set(${var} "${CMAKE_INSTALL_PREFIX}/${${var}}")
    endif()
endforeach()
set(program "${BRENMOOR_BINDIR}/brenmoor")

# The system the package lands on is not known here: the type of our own.
brenmoor_desktop_entry("${BRENMOOR_ENTRY_TEMPLATE}" "${program}" application/x-brenmoor-gdb entry)
file(WRITE "${BRENMOOR_ENTRY_FILLED}" "${entry}")
# Listed in the install manifest (without DESTDIR) like every other installed file.
file(INSTALL "${BRENMOOR_ENTRY_FILLED}" DESTINATION "${BRENMOOR_DATADIR}/applications")

if("$ENV{DESTDIR}" STREQUAL "")
    # Each cache stands alone, and a desktop without fresh caches still reads the files.
    set(tools update-mime-database update-desktop-database gtk-update-icon-cache)
    set(folders mime applications icons/hicolor)
    foreach(tool folder IN ZIP_LISTS tools folders)
        unset(path)
        find_program(path ${tool} NO_CACHE)
        set(folder "${BRENMOOR_DATADIR}/${folder}")
        # Only a theme with its index has an icon cache.
        if(NOT path OR (tool STREQUAL "gtk-update-icon-cache" AND NOT EXISTS "${folder}/index.theme"))
            continue()
        endif()
        execute_process(COMMAND "${path}" "${folder}" RESULT_VARIABLE result OUTPUT_QUIET)
        if(NOT result EQUAL 0)
            message(WARNING "${tool} ${folder} failed: ${result}")
        endif()
    endforeach()
endif()
