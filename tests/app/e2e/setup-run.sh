#!/usr/bin/env bash
# The set-up run of the built program on a virtual display: the information box, Enter,
# exit code 0, and the registry store naming the program's real path.
# Usage: setup-run.sh <brenmoor>
set -euo pipefail
source "$(dirname "$0")/../../support/display.sh"
exe=$(realpath "$1")
start_display --window-manager

timeout 60 "$exe" &
pid=$!
box=$(wait_window Information)
xdotool search --onlyvisible --name '^Brenmoor$' >/dev/null 2>&1 && fail "the main window was shown on the set-up run"
press "$box" Return
expect_exit "$pid" 0

store=$BRENMOOR_REGISTRY
[ -f "$store" ] || fail "no registry store at $store"
expect_line() {
  grep -qxF -- "$1" "$store" || fail "the store lacks the line: $1"$'\n'"$(cat "$store")"
}
expect_line '[HKEY_CLASSES_ROOT\.gdb]'
expect_line '@="InterBase Database File"'
expect_line '[HKEY_CLASSES_ROOT\InterBase Database File]'
expect_line '@="InterBase Database"'
expect_line '[HKEY_CLASSES_ROOT\InterBase Database File\DefaultIcon]'
expect_line "@=\"$exe,0\""
expect_line '[HKEY_CLASSES_ROOT\InterBase Database File\Shell\Open\Command]'
expect_line "@=\"\\\"$exe\\\" \\\"%1\\\"\""
echo "PASS: set-up run"
