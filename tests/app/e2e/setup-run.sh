#!/usr/bin/env bash
# The set-up run of the built program on a virtual display: the information box, Enter,
# exit code 0, the registry store giving each key its value with the program's real path,
# and mimeapps.list making Brenmoor the default for the type; without a display, one line and
# exit code 1.
# Usage: setup-run.sh <brenmoor>
set -euo pipefail
source "$(dirname "$0")/../../support/display.sh"
source "$(dirname "$0")/../../support/ini.sh"
exe=$(realpath "$1")

# Without a display: one line and exit 1, nothing registered.
for args in '' /srv/shop.gdb; do
  status=0
  err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 60 "$exe" $args 2>&1 >/dev/null) || status=$?
  [ "$status" = 1 ] || fail "without a display (arguments: '$args') the exit status is $status"
  [ "$err" = 'brenmoor: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)' ] ||
    fail "without a display it said: $err"
  [ ! -e "$BRENMOOR_REGISTRY" ] || fail "without a display the type was registered"
done

start_display --window-manager

timeout 60 "$exe" &
pid=$!
box=$(wait_window Information)
xdotool search --onlyvisible --name '^Brenmoor$' >/dev/null 2>&1 && fail "the main window was shown on the set-up run"
press "$box" Return
expect_exit "$pid" 0

store=$BRENMOOR_REGISTRY
[ -f "$store" ] || fail "no registry store at $store"
# expect_value KEY VALUE: the key's default value, as the store writes it.
expect_value() {
  local got
  got=$(ini_value "$store" "HKEY_CLASSES_ROOT\\$1" @)
  [ "$got" = "$2" ] || fail "[HKEY_CLASSES_ROOT\\$1] holds ${got:-no value}, expected $2"$'\n'"$(cat "$store")"
}
expect_value '.gdb' '"InterBase Database File"'
expect_value 'InterBase Database File' '"InterBase Database"'
expect_value 'InterBase Database File\DefaultIcon' "\"$exe,0\""
expect_value 'InterBase Database File\Shell\Open\Command' "\"\\\"$exe\\\" \\\"%1\\\"\""

mimeapps=$XDG_CONFIG_HOME/mimeapps.list
default=$(ini_value "$mimeapps" 'Default Applications' application/x-brenmoor-gdb)
[ "$default" = 'brenmoor.desktop;' ] ||
  fail "the set-up run did not make Brenmoor the default:"$'\n'"$(cat "$mimeapps" 2>&1)"
echo "PASS: set-up run"
