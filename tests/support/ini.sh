# shellcheck shell=bash
# Reading the files of [group] and key=value lines the tests check: mimeapps.list and the
# registry store. Source it with bash.

# ini_value FILE GROUP KEY: the value of KEY in [GROUP] as written (the last line for it,
# as readers take it), or nothing when the group does not hold the key or the file is missing.
ini_value() {
  [ -f "$1" ] || return 0
  # Through the environment: awk -v would read the backslashes of a registry key as escapes.
  GROUP="[$2]" KEY="$3=" awk '
    { sub(/\r$/, "") }
    /^\[/ { here = ($0 == ENVIRON["GROUP"]); next }
    here && index($0, ENVIRON["KEY"]) == 1 { value = substr($0, length(ENVIRON["KEY"]) + 1); found = 1 }
    END { if (found) print value }' "$1"
}
