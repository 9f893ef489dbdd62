# Runs at install time, when the prefix is known: the desktop library writes the entry
# (naming the installed program), the MIME package and the icons under DESTDIR and the
# prefix, and rebuilds the desktop's caches unless staging into DESTDIR for a package.
foreach(var BRENMOOR_BINDIR BRENMOOR_DATADIR)
    if(NOT IS_ABSOLUTE "${${var}}")
        set(${var} "${CMAKE_INSTALL_PREFIX}/${${var}}")
    endif()
endforeach()
if(NOT EXISTS "${BRENMOOR_DESKTOP_INSTALL}")
    message(FATAL_ERROR "${BRENMOOR_DESKTOP_INSTALL} is missing: build the target brenmoor_desktop_install first.")
endif()
set(update_caches)
if("$ENV{DESTDIR}" STREQUAL "")
    set(update_caches --update-caches)
endif()

message(STATUS "Installing: desktop files under $ENV{DESTDIR}${BRENMOOR_DATADIR}")
execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env ASAN_OPTIONS=detect_leaks=0
            "${BRENMOOR_DESKTOP_INSTALL}" --data-dir "$ENV{DESTDIR}${BRENMOOR_DATADIR}"
            --program "${BRENMOOR_BINDIR}/brenmoor" ${update_caches}
    OUTPUT_VARIABLE written
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The desktop files could not be installed.")
endif()
# Listed in the manifest, which is how they are removed again; like CMake's own entries,
# without DESTDIR.
string(REGEX REPLACE "\n$" "" written "${written}")
string(REPLACE "\n" ";" written "${written}")
string(LENGTH "$ENV{DESTDIR}" staging_length)
foreach(file IN LISTS written)
    string(SUBSTRING "${file}" ${staging_length} -1 file)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${file}")
endforeach()
