#!/usr/bin/env bash
# A start with a path that holds blanks: the window titled exactly "Brenmoor" and closed
# through each way a user has (Alt+C, the window manager's Alt+F4, Cancel with Enter),
# exit code 0 every time, and nothing created. The last way walks the tab order to
# Cancel and presses Enter on it. Such a start in a fresh home associates Brenmoor with the
# type but never makes it the default: that is the set-up run's to do.
# Usage: open-path.sh <brenmoor>
set -euo pipefail
source "$(dirname "$0")/../../support/display.sh"
source "$(dirname "$0")/../../support/ini.sh"
exe=$(realpath "$1")
start_display --window-manager
mkdir -p "$work/some dir"

for keys in "alt+c" "alt+F4" "Tab Tab Tab Tab Tab Return"; do
  timeout 60 "$exe" "$work/some dir/shop.gdb" &
  pid=$!
  window=$(wait_window Brenmoor)
  press "$window" $keys
  expect_exit "$pid" 0
  [ ! -e "$BRENMOOR_ENGINE_CONFIG" ] || fail "closing with $keys created an alias"
done
mimeapps=$XDG_CONFIG_HOME/mimeapps.list
[ -z "$(ini_value "$mimeapps" 'Default Applications' application/x-brenmoor-gdb)" ] ||
  fail "a start with a file made Brenmoor the default:"$'\n'"$(cat "$mimeapps")"
[ "$(ini_value "$mimeapps" 'Added Associations' application/x-brenmoor-gdb)" = 'brenmoor.desktop;' ] ||
  fail "a start with a file did not associate Brenmoor with the type:"$'\n'"$(cat "$mimeapps" 2>&1)"
echo "PASS: window opened on a path with blanks and closed with exit code 0"
