# brenmoor_desktop_entry(template program mime_type out): the desktop entry's template filled
# in for a program and the MIME type it opens, into the variable out. TryExec and Exec are
# written exactly as a start of the program writes them (src/desktop/DesktopEntry.cpp), so
# that the installation and a start write the same entry for the same program;
# tests/desktop/desktop-install.sh compares the two byte for byte.

# An argument of Exec: in double quotes when it holds a blank or a character that a shell
# would read, and inside them ", `, $ and \ keep their meaning only behind a backslash. A
# literal % is doubled everywhere.
function(_brenmoor_exec_argument argument out)
    string(FIND "${argument}" "\\" backslash)
    if(NOT backslash EQUAL -1 OR argument MATCHES "[ \t\n\"'><~|&;\$*?#()`]")
        string(REPLACE "\\" "\\\\" argument "${argument}")
        string(REPLACE "\"" "\\\"" argument "${argument}")
        string(REPLACE "`" "\\`" argument "${argument}")
        string(REPLACE "\$" "\\\$" argument "${argument}")
        set(argument "\"${argument}\"")
    endif()
    string(REPLACE "%" "%%" argument "${argument}")
    set(${out} "${argument}" PARENT_SCOPE)
endfunction()

# A string value in the file: backslash, line feed, tab and return escaped.
function(_brenmoor_file_value value out)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\n" "\\n" value "${value}")
    string(REPLACE "\t" "\\t" value "${value}")
    string(REPLACE "\r" "\\r" value "${value}")
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(brenmoor_desktop_entry template program mime_type out)
    _brenmoor_exec_argument("${program}" EXEC)
    if(program MATCHES "%")
        # GLib looks the program up before it turns %% back into %: a shell runs it instead.
        _brenmoor_exec_argument("exec \"\$0\" \"\$@\"" start)
        set(EXEC "/bin/sh -c ${start} ${EXEC}")
    endif()
    _brenmoor_file_value("${EXEC}" EXEC)
    _brenmoor_file_value("${program}" TRY_EXEC)
    set(MIME_TYPE "${mime_type}")
    file(READ "${template}" text)
    string(CONFIGURE "${text}" text @ONLY)
    set(${out} "${text}" PARENT_SCOPE)
endfunction()
